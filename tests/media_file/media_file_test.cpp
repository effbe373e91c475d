// Reading picked files for upload, against real files, folders and links in a temporary folder.
#include "lib/dispatcher.hpp"
#include "media_file/media_file.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kova {
namespace {

namespace fs = std::filesystem;

class MediaFile : public ::testing::Test {
protected:
    // Only joins the name to the folder, so it also serves for paths where nothing exists.
    fs::path at(const std::string& name) { return dir_.path() / name; }
    testing::TempDir dir_;
};

TEST_F(MediaFile, RefusesWhatIsNotASupportedRegularFile) {
    testing::write_file(at("notes.txt"), "hello");
    testing::write_file(at("noextension"), "hello");
    // A name that starts with its only dot is a hidden file without an extension, so this one must
    // not pass as a PNG.
    testing::write_file(at(".png"), "hidden");
    // A folder with a supported extension shows that the name alone is not enough.
    fs::create_directory(at("x.mp4"));
    fs::create_symlink("/etc/hostname", at("x.png"));
    // The link itself exists but its target does not, which has to count as no valid file.
    fs::create_symlink(at("gone.png"), at("dangling.png"));
    {
        // Sparse: one byte past the cap without writing 100 MiB.
        std::ofstream big(at("big.mp4"), std::ios::binary);
    }
    // The file was created and closed just above because resize_file needs an existing one.
    // Growing it leaves a hole that still counts towards its size.
    fs::resize_file(at("big.mp4"), media_file::kMaxUploadBytes + 1);

    // The texts also fix the order of the checks. The folder x.mp4 is refused as no regular file
    // although its extension is supported, and big.mp4 gets as far as the size check because its
    // extension passes.
    const std::pair<std::string, std::string> cases[] = {
        {at("x.mp4").string(), "不支持的媒體文件：不是有效文件"},
        {at("missing.png").string(), "不支持的媒體文件：不是有效文件"},
        {at("dangling.png").string(), "不支持的媒體文件：不是有效文件"},
        {"", "不支持的媒體文件：不是有效文件"},
        {at("noextension").string(), "不支持的媒體文件：缺少副檔名"},
        {at(".png").string(), "不支持的媒體文件：缺少副檔名"},
        // The link's own name looks like an image; the file behind it has no extension.
        {at("x.png").string(), "不支持的媒體文件：缺少副檔名"},
        {at("notes.txt").string(), "不支持的媒體文件：只允許圖片或影片"},
        {at("big.mp4").string(), "不支持的媒體文件：文件超過 100 MiB"},
    };
    for (const auto& [path, text] : cases) {
        auto read = media_file::read_media_file_for_upload(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error(), text) << path;
    }
}

TEST_F(MediaFile, AnswersNameTypeSizeAndContent) {
    // The length is given because the content holds a zero byte, where a plain C string would end.
    // The hex escape before "jpeg" stops at the j, which is no hex digit, so the bytes are FF D8
    // FF 00 and four letters: 8 in all.
    testing::write_file(at("Photo.JPG"), std::string("\xff\xd8\xff\x00jpeg", 8));
    testing::write_file(at("empty.webm"), "");
    testing::write_file(at("real clip.mov"), "moov");
    fs::create_symlink(at("real clip.mov"), at("link.png"));

    auto photo = media_file::read_media_file_for_upload(at("Photo.JPG").string());
    ASSERT_TRUE(photo.ok()) << photo.error();
    // Comparing the dumped text fixes the order of the keys as well. The name keeps its capitals
    // while the extension is lowercased. Eight bytes encode to 12 base64 characters, the last one
    // padding.
    EXPECT_EQ(media_file::to_json(*photo).dump(),
              R"({"name":"Photo.JPG","mimeType":"image/jpeg","size":8,"extension":"jpg","base64":"/9j/AGpwZWc="})");

    auto empty = media_file::read_media_file_for_upload(at("empty.webm").string());
    ASSERT_TRUE(empty.ok()) << empty.error();
    // An empty file is a valid upload with size 0, not an error.
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(empty->base64, "");
    EXPECT_EQ(empty->mime_type, "video/webm");

    // A link is read as the file it points to, under that file's name and type.
    auto linked = media_file::read_media_file_for_upload(at("link.png").string());
    ASSERT_TRUE(linked.ok()) << linked.error();
    // The link is called link.png, so an answer based on its own name would give a PNG type here.
    EXPECT_EQ(linked->name, "real clip.mov");
    EXPECT_EQ(linked->mime_type, "video/quicktime");
    // The four bytes "moov" encode to eight characters, two of them padding. They are no complete
    // video, so the type above comes from the extension.
    EXPECT_EQ(linked->base64, "bW9vdg==");
}

TEST(MediaFileNames, ExtensionsAndTypes) {
    const std::pair<const char*, const char*> types[] = {
        {"bmp", "image/bmp"},       {"gif", "image/gif"},         {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},
        {"png", "image/png"},       {"svg", "image/svg+xml"},     {"webp", "image/webp"}, {"avif", "image/avif"},
        {"heic", "image/heic"},     {"heif", "image/heif"},       {"3g2", "video/3gpp2"}, {"3gp", "video/3gpp"},
        {"avi", "video/x-msvideo"}, {"m4v", "video/x-m4v"},       {"mkv", "video/x-matroska"},
        {"mov", "video/quicktime"}, {"mp4", "video/mp4"},         {"mpg", "video/mpeg"},  {"mpeg", "video/mpeg"},
        {"ogv", "video/ogg"},       {"webm", "video/webm"},
    };
    for (const auto& [extension, type] : types) {
        EXPECT_TRUE(media_file::is_supported_media_extension(extension)) << extension;
        EXPECT_EQ(media_file::resolve_mime_type(extension), type) << extension;
    }
    EXPECT_FALSE(media_file::is_supported_media_extension("txt"));
    // An unknown extension still gets a generic type from this function; refusing it is up to the
    // check for supported extensions.
    EXPECT_EQ(media_file::resolve_mime_type("exe"), "application/octet-stream");

    // These paths need not exist, as just the text is examined; nullptr marks a refusal. The last
    // suffix counts, so "clip.tar.MP4" gives "mp4", and the dot in the folder "b.c" is ignored. A
    // trailing dot leaves an empty extension, and the byte 0xFE is not valid UTF-8; both are
    // refused like a missing extension.
    const std::pair<const char*, const char*> extensions[] = {
        {"/a/b/Photo.JPG", "jpg"}, {"/a/b.c/clip.tar.MP4", "mp4"}, {"/a/b.c/noext", nullptr},
        {"/a/.hidden", nullptr},   {"/a/trailing.", nullptr},      {"/a/\xff.\xfe", nullptr},
    };
    for (const auto& [path, extension] : extensions) {
        auto got = media_file::resolve_extension(path);
        if (extension == nullptr) {
            ASSERT_FALSE(got.ok()) << path;
            EXPECT_EQ(got.error(), "不支持的媒體文件：缺少副檔名");
        } else {
            ASSERT_TRUE(got.ok()) << path;
            EXPECT_EQ(*got, extension);
        }
    }
}

TEST_F(MediaFile, CommandReadsItsPathArgument) {
    testing::write_file(at("a.gif"), "GIF8");
    // Goes through the dispatcher by command name, so it covers the registration, the "path" key
    // and the conversion to JSON, which the direct calls above skip.
    auto answer = lib::run_command("read_media_file_for_upload", Json{{"path", at("a.gif").string()}}, {"main"});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["mimeType"], "image/gif");
    EXPECT_EQ((*answer)["size"], 4);
}

}  // namespace
}  // namespace kova
