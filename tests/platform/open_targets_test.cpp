/*
 * Checks which targets may be opened. classify sorts a string into a URL, a path or a refusal,
 * given the folders whose contents are allowed, and judges a path by where it leads once links and
 * `..` are resolved. allowed_url answers for URLs alone and takes phone numbers only when asked.
 * The tests make real files and links in a temporary directory, since a path to nothing is
 * refused.
 */
#include "platform/open_targets.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kova {
namespace {

using platform::open_targets::Kind;

TEST(OpenTargets, ClassifiesWhatMayBeOpened) {
    testing::TempDir dir;
    const auto saved = dir.path() / "Downloads";
    std::filesystem::create_directories(saved / "flameshot");
    const std::string file = (saved / "report 1.pdf").string();
    testing::write_file(file, "%PDF");
    // This file exists, so its refusal comes from lying outside the saved folder and not from
    // being absent.
    const std::string elsewhere = (dir.path() / "secret.txt").string();
    testing::write_file(elsewhere, "secret");
    const std::pair<std::string, Kind> cases[] = {
        {"https://example.com/a?b=1", Kind::Url},
        {"HTTP://example.com", Kind::Url},
        {"mailto:agent@example.com", Kind::Url},
        {"tel:+886212345678", Kind::Url},
        {file, Kind::Path},
        {saved.string(), Kind::Path},
        {(saved / "flameshot").string(), Kind::Path},
        {elsewhere, Kind::Refused},
        {"/etc/hostname", Kind::Refused},
        {dir.path().string(), Kind::Refused},
        {(saved / ".." / "secret.txt").string(), Kind::Refused},
        {"-foo", Kind::Refused},
        {"--help", Kind::Refused},
        {"relative/file.png", Kind::Refused},
        {"file:///", Kind::Refused},
        {"file:///etc/hostname", Kind::Refused},
        {"javascript:alert(1)", Kind::Refused},
        {"x-apple.systempreferences:com.apple.preference.security", Kind::Refused},
        {(saved / "missing.png").string(), Kind::Refused},
        {file + "\n", Kind::Refused},
        {"https://", Kind::Refused},
        {"tel:", Kind::Refused},
        {"", Kind::Refused},
    };
    for (const auto& [target, kind] : cases)
        EXPECT_EQ(platform::open_targets::classify(target, {saved}).kind, kind) << target;
}

TEST(OpenTargets, LinksInsideTheSavedFolderAreFollowedBeforeTheCheck) {
    testing::TempDir dir;
    const auto saved = dir.path() / "Downloads";
    std::filesystem::create_directories(saved);
    const auto elsewhere = dir.path() / "secret.txt";
    testing::write_file(elsewhere, "secret");
    testing::write_file(saved / "real.txt", "mine");
    std::filesystem::create_symlink(elsewhere, saved / "report.txt");
    std::filesystem::create_directory_symlink("/etc", saved / "etc");
    std::filesystem::create_symlink(saved / "real.txt", dir.path() / "outside-link.txt");

    // The link's own path lies inside the saved folder; only following it shows that it leads to
    // secret.txt outside.
    EXPECT_EQ(platform::open_targets::classify((saved / "report.txt").string(), {saved}).kind, Kind::Refused);
    // Here the link is in the middle of the path and the last part is an ordinary file, so
    // checking the last part alone for being a link would let it through.
    EXPECT_EQ(platform::open_targets::classify((saved / "etc" / "hostname").string(), {saved}).kind, Kind::Refused);
    // A link from elsewhere to a saved file is handed on as the saved file itself.
    const auto through_link = platform::open_targets::classify((dir.path() / "outside-link.txt").string(), {saved});
    EXPECT_EQ(through_link.kind, Kind::Path);
    // The answer carries the resolved path, so what gets opened is what was checked. The expected
    // path is made canonical as well, because the temporary directory may itself be reached
    // through a link.
    EXPECT_EQ(through_link.value, std::filesystem::canonical(saved / "real.txt").string());
    // A download folder that is itself a link counts as the folder it leads to.
    std::filesystem::create_directory_symlink(saved, dir.path() / "Downloads-link");
    EXPECT_EQ(platform::open_targets::classify((saved / "real.txt").string(), {dir.path() / "Downloads-link"}).kind, Kind::Path);
    // An empty list of folders allows no path, not every path.
    EXPECT_EQ(platform::open_targets::classify((saved / "real.txt").string(), {}).kind, Kind::Refused);
}

TEST(OpenTargets, LinksLeavePhoneNumbersOutUnlessAsked) {
    // classify accepts `tel:` targets, as the first test shows, but this check needs the second
    // argument for them. That argument lets in phone numbers only: a plain path stays refused.
    EXPECT_FALSE(platform::open_targets::allowed_url("tel:123"));
    EXPECT_TRUE(platform::open_targets::allowed_url("tel:123", true));
    EXPECT_FALSE(platform::open_targets::allowed_url("/etc/hostname", true));
}

}  // namespace
}  // namespace kova
