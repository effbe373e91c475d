/*
 * Checks that a large JSON answer is packed into a zlib stream that inflates back to the same
 * bytes, and that pack() gives no value for a small answer or an unsuitable format. The round trip
 * is undone with zlib directly, so it does not lean on the code under test.
 */
#include "framework/answer_packing.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

namespace packing = kova::framework::answer_packing;

// size must be at least the unpacked length, because uncompress fails when the result does not
// fit. It writes the true length to out_size, and the string is cut to that.
std::string inflate_all(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    uLongf out_size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size, reinterpret_cast<const Bytef*>(packed.data()),
                         uLong(packed.size())),
              Z_OK);
    out.resize(out_size);
    return out;
}

// Rows as the database commands answer them, with text of every width, NUL and a line break.
std::string rows_answer(std::size_t rows) {
    std::string text = "[";
    for (std::size_t i = 0; i < rows; ++i) {
        if (i) text += ',';
        text += R"({"content":"你好 \u0000 )" + std::to_string(i) + R"( 😀\n","id":"m-)" + std::to_string(i) + "\"}";
    }
    return text + "]";
}

TEST(AnswerPacking, DeflatesLargeAnswersTheAcceptingPageGetsBackByteForByte) {
    const std::string answer = rows_answer(5000);
    ASSERT_GE(answer.size(), packing::kSmallestPacked);
    auto packed = packing::pack(answer, packing::kFormat);
    ASSERT_TRUE(packed.has_value());
    EXPECT_LT(packed->size(), answer.size() / 4);
    EXPECT_EQ(inflate_all(*packed, answer.size()), answer);
}

TEST(AnswerPacking, LeavesSmallAnswersAndPagesThatCannotInflateAlone) {
    const std::string large = rows_answer(5000);
    // One byte under the threshold, to pin the exact edge.
    const std::string small(packing::kSmallestPacked - 1, 'x');
    struct Case {
        const char* name;
        const std::string& answer;
        const char* accepted;
    };
    const Case cases[] = {
        {"small answer", small, "deflate"},
        {"page sent no header", large, ""},
        {"format the shell does not make", large, "gzip"},
    };
    for (const auto& c : cases) EXPECT_FALSE(packing::pack(c.answer, c.accepted).has_value()) << c.name;
}

}  // namespace
