/*
 * Checks that the launch-at-login setting lives as a desktop entry in the user's autostart folder,
 * by switching it through the settings functions and looking at the file left behind. The fixture
 * points the home and config variables at a temporary folder before each test body. Two
 * table-driven suites build on it: one writes an entry by hand and reads the setting back, the
 * other compares the quoted Exec text and then validates an entry written for the same program.
 */
#include "child_process_support.hpp"
#include "native/settings/settings.hpp"
#include "platform/autostart.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kova {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

class LaunchAtLogin : public ::testing::Test {
protected:
    // The environment belongs to the whole process and is not restored, so both variables are set
    // anew here; a test may then unset one without upsetting the next.
    void SetUp() override {
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
    }
    // Holds only while XDG_CONFIG_HOME is as SetUp leaves it.
    std::filesystem::path entry() const { return home_.path() / "config" / "autostart" / "com.kova.desktop.desktop"; }
    bool valid(const std::filesystem::path& file) const {
        return testing::run_program({"desktop-file-validate", file.string()}) == 0;
    }
    TempDir home_;
};

TEST_F(LaunchAtLogin, RoundTripWritesAValidEntryWithoutArguments) {
    // With no entry written yet, the answer is a plain false and not an error.
    EXPECT_EQ(*native::settings::get_launch_at_login_enabled(), false);

    ASSERT_TRUE(native::settings::set_launch_at_login_enabled(true).ok());
    ASSERT_TRUE(std::filesystem::exists(entry()));
    EXPECT_TRUE(valid(entry()));
    const std::string text = read_file(entry());
    // The link names the running test program, which is what the entry has to start. The newline
    // straight after the closing quote in the next check is what rules out arguments.
    const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find("\nExec=\"" + self + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=KovaDesktop\n"), std::string::npos) << text;
    EXPECT_EQ(*native::settings::get_launch_at_login_enabled(), true);

    ASSERT_TRUE(native::settings::set_launch_at_login_enabled(false).ok());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(*native::settings::get_launch_at_login_enabled(), false);
    // Switching off what is already off succeeds.
    auto again = native::settings::set_launch_at_login_enabled(false);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_TRUE(again->is_null());
}

TEST_F(LaunchAtLogin, FallsBackToTheConfigFolderInHome) {
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(native::settings::set_launch_at_login_enabled(true).ok());
    EXPECT_TRUE(std::filesystem::exists(home_.path() / ".config" / "autostart" / "com.kova.desktop.desktop"));
}

TEST_F(LaunchAtLogin, AFolderThatCannotBeMadeIsAnError) {
    // A regular file in the folder's place blocks its creation even for root, which a permission
    // change would not.
    write_file(home_.path() / "config", "a file where the folder should be");
    auto answer = native::settings::set_launch_at_login_enabled(true);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("autostart"), std::string::npos) << answer.error();
}

struct EntryCase {
    const char* content;
    bool enabled;
};

class SwitchedOffEntries : public LaunchAtLogin, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SwitchedOffEntries, CountAsDisabled) {
    write_file(entry(), GetParam().content);
    auto enabled = native::settings::get_launch_at_login_enabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error();
    EXPECT_EQ(*enabled, GetParam().enabled);
}

// An entry with neither key counts as enabled; Hidden=true or X-GNOME-Autostart-enabled=false
// alone turns it off although the file exists.
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchedOffEntries,
    ::testing::Values(EntryCase{"[Desktop Entry]\nType=Application\nName=K\nExec=k\n", true},
                      EntryCase{"[Desktop Entry]\nType=Application\nName=K\nExec=k\nHidden=true\n", false},
                      EntryCase{"[Desktop Entry]\nType=Application\nName=K\nExec=k\nX-GNOME-Autostart-enabled=false\n", false},
                      EntryCase{"[Desktop Entry]\nType=Application\nName=K\nExec=k\nX-GNOME-Autostart-enabled=true\n", true}));

struct ExecCase {
    const char* executable;
    const char* exec;
};

class ExecLine : public LaunchAtLogin, public ::testing::WithParamInterface<ExecCase> {};

TEST_P(ExecLine, QuotesTheProgramAndStaysValid) {
    EXPECT_EQ(platform::autostart::exec_line(GetParam().executable), GetParam().exec);
    // The id must match the file name in entry(), or the validation below would look at a missing
    // file.
    ASSERT_TRUE(platform::autostart::enable({"com.kova.desktop", "KovaDesktop", GetParam().executable}).ok());
    EXPECT_TRUE(valid(entry())) << read_file(entry());
}

// A space needs only the surrounding quotes. A percent sign starts a field code in Exec, so 100%
// becomes 100%%; dollar, backtick, double quote and backslash each gain a backslash.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecLine,
    ::testing::Values(ExecCase{"/usr/bin/kova-desktop", R"("/usr/bin/kova-desktop")"},
                      ExecCase{"/opt/Kova Desktop/kova", R"("/opt/Kova Desktop/kova")"},
                      ExecCase{"/opt/100%/kova", R"("/opt/100%%/kova")"},
                      ExecCase{R"(/opt/$HOME/`x`/"q"/b\s/kova)", R"("/opt/\$HOME/\`x\`/\"q\"/b\\s/kova")"}));

}  // namespace
}  // namespace kova
