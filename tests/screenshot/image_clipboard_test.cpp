// What the image clipboard refuses before it touches the display: the key, the encoding, the
// format and the picture's size read from its header.
#include "db/connection/codec.hpp"
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

namespace kova {
namespace {

// A PNG signature and header chunk for a picture of the given size (the data after it does not
// matter: the size is refused first).
std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += char((v >> shift) & 0xff);
    png += std::string("\x08\x06\0\0\0", 5);
    return png;
}

std::string error_of(const Json& args) {
    auto answer = lib::run_command("write_image_clipboard", args, {"main"});
    return answer.ok() ? "(ok)" : answer.error();
}

TEST(ImageClipboard, RefusesBeforeDecoding) {
    const std::string too_big = db::encode_base64(png_header(8000, 7500));  // 60 megapixels
    const std::string jpeg = db::encode_base64("\xff\xd8\xff\xe0 jpeg");
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), "missing image_base64"},
        {Json{{"imageBase64", nullptr}}, "missing image_base64"},
        {Json{{"imageBase64", too_big}}, "the image is too large: 8000x7500 pixels, at most 50000000"},
        // The pages send the same image under both spellings; either is read.
        {Json{{"image_base64", too_big}}, "the image is too large: 8000x7500 pixels, at most 50000000"},
        {Json{{"imageBase64", jpeg}, {"image_base64", jpeg}}, "the image is not a PNG"},
        {Json{{"imageBase64", db::encode_base64(png_header(0, 10))}}, "the image is empty"},
        {Json{{"imageBase64", "not base64!"}}, "the image is not valid standard base64"},
    };
    for (const auto& [args, text] : cases) EXPECT_EQ(error_of(args), text) << args.dump();
    EXPECT_EQ(error_of(Json{{"imageBase64", 5}}).rfind("invalid args `imageBase64` for command `write_image_clipboard`", 0), 0u);
}

}  // namespace
}  // namespace kova
