/*
 * Checks which links may be opened outside the app, and that the init script carries its key and
 * label as quoted JSON strings.
 */
#include "framework/external_links.hpp"
#include "framework/init_script.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ExternalLinks, AllowsOnlyWebAndMailLinks) {
    // The scheme is matched without regard to case, must stand at the very start and needs
    // something after it. A line break later in the text refuses the whole link.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/path?q=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:agent@example.com", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"kova://localhost/index.html", false},
        {"--help", false},
        {"-https://example.com", false},
        {"https://example.com/\nrm -rf", false},
        {"", false},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(kova::framework::external_links::allowed(url), want) << url;
}

TEST(ExternalLinks, RefusesToOpenWhatIsNotAllowed) {
    // open() applies the rule itself, so a caller that skipped allowed() still gets an error.
    auto status = kova::framework::external_links::open("file:///etc/passwd");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "refused to open file:///etc/passwd");
}

TEST(InitScript, CarriesKeyAndLabelAsJsonStrings) {
    std::string script = kova::framework::init_script::build("00ff", "wid\"get");
    EXPECT_NE(script.find("const key = \"00ff\";"), std::string::npos);
    // The quote inside the label must arrive escaped; left bare, it would end the JavaScript
    // string early.
    EXPECT_NE(script.find("const label = \"wid\\\"get\";"), std::string::npos);
    EXPECT_EQ(script.find("__KEY__"), std::string::npos);
    EXPECT_EQ(script.find("__LABEL__"), std::string::npos);
}

}  // namespace
