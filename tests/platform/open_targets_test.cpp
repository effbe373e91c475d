#include "platform/open_targets.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

namespace kova {
namespace {

using platform::open_targets::Kind;

TEST(OpenTargets, ClassifiesWhatMayBeOpened) {
    testing::TempDir dir;
    const std::string file = (dir.path() / "report 1.pdf").string();
    testing::write_file(file, "%PDF");
    const std::pair<std::string, Kind> cases[] = {
        {"https://example.com/a?b=1", Kind::Url},
        {"HTTP://example.com", Kind::Url},
        {"mailto:agent@example.com", Kind::Url},
        {"tel:+886212345678", Kind::Url},
        {file, Kind::Path},
        {dir.path().string(), Kind::Path},
        {"-foo", Kind::Refused},
        {"--help", Kind::Refused},
        {"relative/file.png", Kind::Refused},
        {"file:///", Kind::Refused},
        {"file:///etc/hostname", Kind::Refused},
        {"javascript:alert(1)", Kind::Refused},
        {"x-apple.systempreferences:com.apple.preference.security", Kind::Refused},
        {(dir.path() / "missing.png").string(), Kind::Refused},
        {file + "\n", Kind::Refused},
        {"https://", Kind::Refused},
        {"tel:", Kind::Refused},
        {"", Kind::Refused},
    };
    for (const auto& [target, kind] : cases)
        EXPECT_EQ(platform::open_targets::classify(target), kind) << target;
}

TEST(OpenTargets, LinksLeavePhoneNumbersOutUnlessAsked) {
    EXPECT_FALSE(platform::open_targets::allowed_url("tel:123"));
    EXPECT_TRUE(platform::open_targets::allowed_url("tel:123", true));
    EXPECT_FALSE(platform::open_targets::allowed_url("/etc/hostname", true));
}

}  // namespace
}  // namespace kova
