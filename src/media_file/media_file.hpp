#pragma once
// Reads a picked image or video for upload: the page cannot read a local path itself.
#include "framework/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace kova::media_file {

// Files larger than this are refused before anything is read.
inline constexpr std::uint64_t kMaxUploadBytes = 100ull * 1024 * 1024;

struct MediaFileForUpload {
    std::string name;
    std::string mime_type;
    std::uint64_t size = 0;  // the bytes read
    std::string extension;
    std::string base64;
};

Json to_json(const MediaFileForUpload& file);

// The extension without its dot, ASCII-lower-cased; "不支持的媒體文件：缺少副檔名" when there is
// none or it is not UTF-8.
Result<std::string> resolve_extension(std::string_view path);
std::string resolve_mime_type(std::string_view extension);
bool is_supported_media_extension(std::string_view extension);

// A media file that may be uploaded, before it is read.
struct CheckedMediaFile {
    std::string real_path;  // every link resolved
    std::string name;
    std::string mime_type;
    std::uint64_t size = 0;  // from its metadata
    std::string extension;
};

// The checks of an upload: symbolic links are resolved first, so they and the name apply to the
// file itself.
Result<CheckedMediaFile> check_media_file_for_upload(const std::string& path);

// What the page is told of a file lent to it, beside the address of its bytes: name, type, size, extension.
Json details_json(const CheckedMediaFile& file);

Result<MediaFileForUpload> read_media_file_for_upload(const std::string& path);

}  // namespace kova::media_file
