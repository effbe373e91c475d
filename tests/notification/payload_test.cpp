/*
 * Follows a message notification from JSON to the payload a click hands back: reading with its
 * error texts, trimming and filling in defaults, then naming the room and message. Each table is a
 * parameterised suite whose rows hold an input and the exact answer, so a new case is a new row.
 * Reading and normalising run one after the other in the first suite, while the click suite builds
 * its normalised value by hand. Markup escaping stands apart and needs none of those steps.
 */
#include "native/notification/notification.hpp"
#include "platform/notifications.hpp"

#include <gtest/gtest.h>

namespace kova::native::notification {
namespace {

// The title and body have plain expected texts because blanks are replaced by defaults; the two
// ids are optional because a missing, null, empty or blank id must come out as no value.
struct NormalizeCase {
    const char* payload;
    const char* title;
    const char* body;
    std::optional<std::string> room_id;
    std::optional<std::string> message_id;
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, TrimsAndFillsBlanks) {
    auto raw = read_message_notification(Json::parse(GetParam().payload));
    // Stops the test before `*raw` is read, which holds a value only after a successful read.
    ASSERT_TRUE(raw.ok()) << raw.error();
    auto n = normalize_message_notification(*raw);
    EXPECT_EQ(n.title, GetParam().title);
    EXPECT_EQ(n.body, GetParam().body);
    EXPECT_EQ(n.room_id, GetParam().room_id);
    EXPECT_EQ(n.message_id, GetParam().message_id);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Normalize,
    ::testing::Values(
        NormalizeCase{R"({"title":"   ","body":""})", "KovaDesktop", "你有一則新消息", std::nullopt, std::nullopt},
        NormalizeCase{R"({"title":" Amy ","body":"\thello\n","roomId":"  r1  ","messageId":""})", "Amy", "hello", "r1",
                      std::nullopt},
        NormalizeCase{R"({"title":"A","body":"B","roomId":null,"messageId":null,"extra":5})", "A", "B", std::nullopt,
                      std::nullopt},
        NormalizeCase{R"({"title":"A","body":"B","roomId":"   ","messageId":" m9 "})", "A", "B", std::nullopt, "m9"},
        // Ideographic and no-break spaces count as white space too.
        NormalizeCase{"{\"title\":\"\u3000王小明\u3000\",\"body\":\"\u00a0你好\u00a0\",\"roomId\":\"\u3000\"}", "王小明",
                      "你好", std::nullopt, std::nullopt},
        NormalizeCase{"{\"title\":\"\u3000\",\"body\":\"\u2003\"}", "KovaDesktop", "你有一則新消息", std::nullopt,
                      std::nullopt}));

struct ReadErrorCase {
    const char* payload;
    const char* error;
};

class ReadErrors : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadErrors, AnswerTheReadersMessage) {
    auto raw = read_message_notification(Json::parse(GetParam().payload));
    ASSERT_FALSE(raw.ok());
    // The whole text is compared, prefix included. A field left out and a field set to null
    // differ: no `title` gives "missing field", `"title":null` gives "invalid type: null", whereas
    // a null `roomId` is accepted, as the Normalize table shows.
    EXPECT_EQ(raw.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadErrors,
    ::testing::Values(
        ReadErrorCase{R"({"body":"b"})",
                      "invalid args `payload` for command `show_message_notification`: missing field `title`"},
        ReadErrorCase{R"({"title":"t"})",
                      "invalid args `payload` for command `show_message_notification`: missing field `body`"},
        ReadErrorCase{R"({"title":"t","body":5})", "invalid args `payload` for command `show_message_notification`: "
                                                   "invalid type: integer `5`, expected a string"},
        ReadErrorCase{R"({"title":null,"body":"b"})", "invalid args `payload` for command `show_message_notification`: "
                                                      "invalid type: null, expected a string"},
        ReadErrorCase{R"({"title":"t","body":"b","roomId":7})",
                      "invalid args `payload` for command `show_message_notification`: "
                      "invalid type: integer `7`, expected a string"}));

struct ClickCase {
    std::optional<std::string> room_id;
    std::optional<std::string> message_id;
    // No value here means the click must carry no payload at all, which is the answer when there
    // is no usable room, even if a message id is present.
    std::optional<const char*> payload;
};

class ClickPayload : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickPayload, NamesTheRoomAndOnlyAPresentMessage) {
    // Skips the normaliser on purpose, so ids can still carry blanks and click_payload must trim
    // for itself: " r1 " with " " gives only the room "r1".
    NormalizedMessageNotification n{"t", "b", GetParam().room_id, GetParam().message_id};
    auto payload = click_payload(n);
    // Must stop on a mismatch: below, only the actual payload is tested before the expected one is
    // dereferenced too.
    ASSERT_EQ(payload.has_value(), GetParam().payload.has_value());
    if (payload) {
        // Comparing the written JSON also fixes the order of the keys, `roomId` before
        // `messageId`.
        EXPECT_EQ(payload->dump(), *GetParam().payload);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClickPayload,
                         ::testing::Values(ClickCase{"r1", std::nullopt, R"({"roomId":"r1"})"},
                                           ClickCase{"r1", "m2", R"({"roomId":"r1","messageId":"m2"})"},
                                           ClickCase{" r1 ", " ", R"({"roomId":"r1"})"},
                                           ClickCase{std::nullopt, "m2", std::nullopt},
                                           ClickCase{" ", "m2", std::nullopt}));

struct EscapeCase {
    const char* text;
    const char* escaped;
};

class MarkupEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MarkupEscape, WritesEntities) {
    // An ampersand is escaped even where it already begins an entity, so "&amp;" becomes
    // "&amp;amp;". Entities written for other characters must not be escaped again: "<" ends as
    // "&lt;", not "&amp;lt;".
    EXPECT_EQ(platform::notifications::escape_markup(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkupEscape,
    ::testing::Values(EscapeCase{"plain 文字", "plain 文字"}, EscapeCase{"a & b", "a &amp; b"},
                      EscapeCase{"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
                      EscapeCase{R"(<a href="x">'y'</a>)", "&lt;a href=&quot;x&quot;&gt;&apos;y&apos;&lt;/a&gt;"},
                      EscapeCase{"&amp;", "&amp;amp;"}, EscapeCase{"", ""}));

}  // namespace
}  // namespace kova::native::notification
