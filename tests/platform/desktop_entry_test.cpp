/*
 * Installs a desktop entry with its icons into a temporary data folder and checks when an existing
 * copy still counts. install answers whether it had to write anything, and served_by looks through
 * a list of data folders for a copy matching the spec. The tests change one thing at a time, such
 * as the program's path, the window class or an icon file.
 */
#include "native/tray/tray_logo.hpp"
#include "platform/desktop_entry.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kova {
namespace {

namespace entry = platform::desktop_entry;

entry::Spec spec_for(const std::filesystem::path& program) {
    return entry::Spec{"com.kova.desktop", "KovaDesktop", program, native::tray::tray_logo_png(), "kova-desktop"};
}

// A package ships what the program would write per user; only an entry for this very program, with
// all its icons, makes the per-user copy unnecessary.
TEST(DesktopEntry, SystemCopyServesOnlyTheSameProgramWithItsIcons) {
    testing::TempDir dir;
    const auto share = dir.path() / "usr" / "share";
    const auto spec = spec_for("/usr/bin/kova-desktop");
    // The copy has to be in place first, or the refusals below would pass merely because nothing
    // was there.
    ASSERT_TRUE(entry::install(spec, share).value());

    // A folder without the entry, listed first, does not end the search.
    EXPECT_TRUE(entry::served_by(spec, {dir.path() / "elsewhere", share}));
    EXPECT_FALSE(entry::served_by(spec, {dir.path() / "elsewhere"}));
    EXPECT_FALSE(entry::served_by(spec_for("/home/agent/kova/build/kova-desktop"), {share}))
        << "a program run from elsewhere keeps its own entry";
    auto renamed = spec;
    renamed.wm_class = "other";
    EXPECT_FALSE(entry::served_by(renamed, {share}));

    std::filesystem::remove(share / "icons" / "hicolor" / "48x48" / "apps" / "com.kova.desktop.png");
    EXPECT_FALSE(entry::served_by(spec, {share})) << "an icon is missing";
}

TEST(DesktopEntry, InstallWritesOnlyWhatIsOutdated) {
    testing::TempDir dir;
    const auto spec = spec_for("/usr/bin/kova-desktop");
    // Three answers in a row: written into an empty folder, nothing to do for the same spec,
    // written again once the program's path differs.
    EXPECT_TRUE(entry::install(spec, dir.path()).value());
    EXPECT_FALSE(entry::install(spec, dir.path()).value());
    EXPECT_TRUE(entry::install(spec_for("/opt/kova/kova-desktop"), dir.path()).value());
}

}  // namespace
}  // namespace kova
