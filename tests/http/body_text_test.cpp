/*
 * Checks how decode_body turns response bytes and a content type into UTF-8 text, and how
 * charset_of picks the charset out of that content type.
 */
#include "http/body_text.hpp"

#include <gtest/gtest.h>

namespace kova::http {
namespace {

struct DecodeCase {
    const char* content_type;
    // A std::string and not a C string, because the UTF-16 row contains NUL bytes.
    std::string bytes;
    std::string text;
};

class BodyText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BodyText, DecodesWithReplacementNeverFailing) {
    EXPECT_EQ(decode_body(GetParam().bytes, GetParam().content_type), GetParam().text) << GetParam().content_type;
}

// In the mixed row FF gives one mark, the cut-off E6 9D gives one, and C0 AF gives two, since C0
// cannot start a sequence. The literals are split there because a hex escape would swallow a
// following "b" or "c".
INSTANTIATE_TEST_SUITE_P(
    Charsets, BodyText,
    ::testing::Values(
        DecodeCase{"", "plain", "plain"},
        DecodeCase{"application/json", "{\"a\":\"\xE6\x9D\xAF\"}", "{\"a\":\"\xE6\x9D\xAF\"}"},
        // each maximal invalid piece becomes one U+FFFD
        DecodeCase{"text/plain", "a\xFF" "b\xE6\x9D" "c\xC0\xAF", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        // Latin-1 labels read as windows-1252, as browsers do
        DecodeCase{"text/plain;charset=\"latin1\"", "\x80 5", "\xE2\x82\xAC 5"},
        DecodeCase{"text/html; charset=big5", "\xAAM\xA4l", "\xE6\x9D\xAF\xE5\xAD\x90"},
        DecodeCase{"text/html; Charset=GBK", "\xB1\xAD\xD7\xD3", "\xE6\x9D\xAF\xE5\xAD\x90"},
        DecodeCase{"text/html; charset=gbk", "\xB1", "\xEF\xBF\xBD"},
        DecodeCase{"text/plain; charset=no-such-charset", "ok\xFF", "ok\xEF\xBF\xBD"},
        // a byte-order mark outranks the header
        DecodeCase{"text/plain; charset=iso-8859-1", "\xEF\xBB\xBFok", "ok"},
        DecodeCase{"", std::string("\xFF\xFEo\0k\0", 6), "ok"}));

TEST(BodyText, CharsetParameter) {
    EXPECT_EQ(charset_of("text/html; q=1; charset = \"UTF-8\" "), "utf-8");
    EXPECT_EQ(charset_of("text/html"), "");
}

}  // namespace
}  // namespace kova::http
