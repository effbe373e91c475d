/*
 * Checks a picked path and turns the file behind it into what the page uploads.
 * check_media_file_for_upload() resolves the path, then judges the extension, size and name of the
 * real file and returns them without reading its content. read_media_file_for_upload() runs that
 * check itself, then loads the bytes under the same cap and encodes them as Base64. One table both
 * decides which extensions are accepted and gives their types.
 */
#include "media_file/media_file.hpp"

#include "db/connection/codec.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace kova::media_file {
namespace {

// Keys must be lower case and without a dot, since lookups lower-case only the extension they are
// given. The array size must equal the number of rows: a spare, empty entry would make an empty
// extension count as supported.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTypes{{
    {"bmp", "image/bmp"},        {"gif", "image/gif"},         {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"png", "image/png"},         {"svg", "image/svg+xml"},
    {"webp", "image/webp"},      {"avif", "image/avif"},       {"heic", "image/heic"},
    {"heif", "image/heif"},      {"3g2", "video/3gpp2"},       {"3gp", "video/3gpp"},
    {"avi", "video/x-msvideo"},  {"m4v", "video/x-m4v"},       {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},  {"mp4", "video/mp4"},         {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},      {"ogv", "video/ogg"},         {"webm", "video/webm"},
}};

constexpr std::string_view kNotAFile = "不支持的媒體文件：不是有效文件";
constexpr std::string_view kNoExtension = "不支持的媒體文件：缺少副檔名";
constexpr std::string_view kNotMedia = "不支持的媒體文件：只允許圖片或影片";
constexpr std::string_view kTooLarge = "不支持的媒體文件：文件超過 100 MiB";

// The result is a view into `path`, which must outlive it. "/a/b/" gives "b", while "/" gives an
// empty name.
std::string_view final_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// intact.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// The real path behind every symbolic link, when it names a regular file.
std::optional<std::string> real_regular_file(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Given a null buffer, realpath allocates the result with malloc, hence the copy and the free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string real(resolved);
    std::free(resolved);
    struct stat info{};
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return real;
}

}  // namespace

Json to_json(const MediaFileForUpload& file) {
    return Json{{"name", file.name},
                {"mimeType", file.mime_type},
                {"size", file.size},
                {"extension", file.extension},
                {"base64", file.base64}};
}

Result<std::string> resolve_extension(std::string_view path) {
    std::string_view name = final_component(path);
    // The last dot counts: "a.tar.PNG" gives "png", and "clip." is refused like a name without a
    // dot.
    auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension (".png" has none).
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return error(std::string(kNoExtension));
    std::string_view extension = name.substr(dot + 1);
    if (!db::is_valid_utf8(extension)) return error(std::string(kNoExtension));
    return ascii_lower(extension);
}

std::string resolve_mime_type(std::string_view extension) {
    std::string lower = ascii_lower(extension);
    for (const auto& [ext, type] : kTypes)
        if (ext == lower) return std::string(type);
    return "application/octet-stream";
}

bool is_supported_media_extension(std::string_view extension) {
    std::string lower = ascii_lower(extension);
    return std::any_of(kTypes.begin(), kTypes.end(), [&](const auto& entry) { return entry.first == lower; });
}

Result<CheckedMediaFile> check_media_file_for_upload(const std::string& path) {
    auto real = real_regular_file(path);
    if (!real) return error(std::string(kNotAFile));
    // The link's target is judged: "photo.png" pointing at "notes.txt" is refused.
    auto extension = resolve_extension(*real);
    if (!extension) return error(extension.error());
    if (!is_supported_media_extension(*extension)) return error(std::string(kNotMedia));

    struct stat info{};
    if (::stat(real->c_str(), &info) != 0) return error(std::string("讀取媒體文件資訊失敗: ") + std::strerror(errno));
    // Exactly 104857600 bytes still pass; one more is refused.
    if (std::uint64_t(info.st_size) > kMaxUploadBytes) return error(std::string(kTooLarge));
    std::string_view name = final_component(*real);
    // resolve_extension() checked only the bytes after the last dot, so the rest of the name is
    // checked here.
    if (name.empty() || !db::is_valid_utf8(name)) return error("讀取媒體文件名稱失敗");
    return CheckedMediaFile{*real, std::string(name), resolve_mime_type(*extension), std::uint64_t(info.st_size), *extension};
}

Json details_json(const CheckedMediaFile& file) {
    return Json{{"name", file.name}, {"mimeType", file.mime_type}, {"size", file.size}, {"extension", file.extension}};
}

Result<MediaFileForUpload> read_media_file_for_upload(const std::string& path) {
    auto checked = check_media_file_for_upload(path);
    if (!checked) return error(checked.error());

    std::ifstream in(checked->real_path, std::ios::binary);
    if (!in) return error(std::string("讀取媒體文件失敗: ") + std::strerror(errno));
    // Read to the end, but never past the cap: a file that grew after the check is refused too.
    std::string bytes;
    bytes.reserve(std::size_t(checked->size));
    char chunk[1 << 16];
    // The last, short read fails but still delivers bytes, which gcount() keeps: 70000 bytes
    // arrive as 65536, then 4464, then 0 ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, std::size_t(in.gcount()));
        if (bytes.size() > kMaxUploadBytes) return error(std::string(kTooLarge));
    }
    if (in.bad()) return error(std::string("讀取媒體文件失敗: ") + std::strerror(errno));

    MediaFileForUpload file;
    file.name = checked->name;
    file.mime_type = checked->mime_type;
    // Counted from the bytes read, so it matches the Base64 text even if the file changed after
    // the check.
    file.size = bytes.size();
    file.extension = checked->extension;
    file.base64 = db::encode_base64(bytes);
    return file;
}

}  // namespace kova::media_file
