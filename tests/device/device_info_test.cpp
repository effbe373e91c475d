/*
 * Tests the device description that is put together from system files, the environment and the
 * kernel's host name. FakeRoot takes the place of the file system root, so a case decides which
 * files the reader finds, and HostnameEnv fixes the one variable that a root folder cannot cover;
 * both undo their changes when they go out of scope. The kernel's name cannot be set this way, so
 * it is passed in as an argument or asked for at run time. The last test goes through the command
 * and describes the real machine.
 */
#include "device/device_info.hpp"
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace kova::device {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMachineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";

// A root folder holding only the files a case writes.
class FakeRoot {
public:
    FakeRoot() {
        // mkdtemp writes the folder's name over the six X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = (fs::temp_directory_path() / "kova-device-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "etc");
    }
    ~FakeRoot() { fs::remove_all(root_); }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the code under test reads it.
        std::ofstream(root_ / relative) << text;
    }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// Sets or clears HOSTNAME for one case and puts the old value back.
class HostnameEnv {
public:
    explicit HostnameEnv(const char* value) {
        // Copied before the change, as setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv("HOSTNAME")) old_ = old;
        value ? setenv("HOSTNAME", value, 1) : unsetenv("HOSTNAME");
    }
    ~HostnameEnv() { old_ ? setenv("HOSTNAME", old_->c_str(), 1) : unsetenv("HOSTNAME"); }

private:
    // Empty when the variable was unset, so the destructor can unset it again rather than leave an
    // empty one.
    std::optional<std::string> old_;
};

std::string kernel_name() {
    char name[256] = {};
    // One byte less than the buffer, so a truncated name still ends in a zero byte.
    gethostname(name, sizeof name - 1);
    return name;
}

// Upper case, with 4 as the version digit and 8, 9, A or B as the variant digit, the layout of a
// random UUID.
const std::regex kUuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");

TEST(DeviceInfo, ReadsTheSystemFilesUnderTheRoot) {
    FakeRoot root;
    root.write("etc/machine-info", "# set by hostnamectl\nPRETTY_HOSTNAME=\"Front Desk \\\"A\\\"\"\nCHASSIS=laptop\n");
    root.write("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    root.write("etc/machine-id", std::string(kMachineId) + "\n");
    HostnameEnv env("from-env");
    Json info = to_json(get_desktop_device_info(root.path()));
    // The pretty name wins over HOSTNAME, and the escaped quotes inside it are resolved.
    EXPECT_EQ(info["deviceName"], "Front Desk \"A\"");
    EXPECT_EQ(info["deviceType"], "pc");
    // Put together from NAME and VERSION_ID; PRETTY_NAME would have brought the code name along.
    EXPECT_EQ(info["osType"], "Debian GNU/Linux 12");
    std::string id = info["uniqueId"];
    EXPECT_TRUE(std::regex_match(id, kUuid)) << id;
    // Never the raw machine id, in any spelling.
    std::string bare = std::regex_replace(id, std::regex("-"), "");
    EXPECT_NE(bare, "3D1219C7C4C5404AAA1F6D2A48ADFDA4");
    std::vector<std::string> keys;
    for (const auto& item : info.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"deviceName", "deviceType", "osType", "uniqueId"}));
}

struct MachineIdCase {
    const char* file;  // nullptr: no file
    bool has_id;
};

class MachineId : public ::testing::TestWithParam<MachineIdCase> {};

// In the cases with an id, the file's letter case and closing newline make no difference: the
// result equals the one derived from kMachineId. Without a usable id the text is empty.
TEST_P(MachineId, GivesAStableIdOrEmptyText) {
    FakeRoot root;
    if (GetParam().file) root.write("etc/machine-id", GetParam().file);
    std::string id = get_desktop_device_info(root.path()).unique_id;
    if (GetParam().has_id) {
        EXPECT_TRUE(std::regex_match(id, kUuid)) << id;
        EXPECT_EQ(id, app_specific_machine_id(kMachineId));
    } else {
        EXPECT_EQ(id, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MachineId,
                         ::testing::Values(MachineIdCase{nullptr, false}, MachineIdCase{"", false}, MachineIdCase{"\n", false},
                                           MachineIdCase{"uninitialized\n", false},
                                           MachineIdCase{"00000000000000000000000000000000\n", false},
                                           MachineIdCase{"3d1219c7c4c5404aaa1f6d2a48adfda4", true},
                                           MachineIdCase{"3D1219C7C4C5404AAA1F6D2A48ADFDA4\n", true}));

TEST(MachineIdDerivation, DifferentMachinesGiveDifferentIds) {
    EXPECT_NE(app_specific_machine_id(kMachineId), app_specific_machine_id("3d1219c7c4c5404aaa1f6d2a48adfda5"));
}

struct NameCase {
    std::optional<std::string> pretty;
    std::optional<std::string> env;
    std::optional<std::string> kernel;
    const char* name;
};

class DeviceName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceName, TakesTheFirstUsableSource) {
    const auto& c = GetParam();
    EXPECT_EQ(pick_device_name(c.pretty, c.env, c.kernel), c.name);
}

// The order is pretty name, HOSTNAME, kernel name, then the fixed text. Blank text and bytes that
// are not valid UTF-8 are passed over, but a name that is taken keeps its blanks: " env host "
// comes back untrimmed.
INSTANTIATE_TEST_SUITE_P(
    Sources, DeviceName,
    ::testing::Values(NameCase{"Reception", "env-host", "kernel-host", "Reception"},
                      NameCase{"  ", "env-host", "kernel-host", "env-host"},
                      NameCase{std::nullopt, " env host ", "kernel-host", " env host "},
                      NameCase{std::nullopt, " \t ", "kernel-host", "kernel-host"},
                      NameCase{std::nullopt, "bad\xff", "kernel-host", "kernel-host"},
                      NameCase{std::nullopt, std::nullopt, "kernel-host", "kernel-host"},
                      NameCase{std::nullopt, " ", std::nullopt, "Kova Desktop"},
                      NameCase{std::nullopt, std::nullopt, "", "Kova Desktop"}));

TEST(DeviceInfo, EmptyRootFallsBackEverywhere) {
    FakeRoot root;
    // Blanks count as no name, so the real kernel name is next in line.
    HostnameEnv env("   ");
    DesktopDeviceInfo info = get_desktop_device_info(root.path());
    EXPECT_EQ(info.device_name, kernel_name().empty() ? "Kova Desktop" : kernel_name());
    EXPECT_EQ(info.os_type, "Linux unknown");
    EXPECT_EQ(info.unique_id, "");
}

TEST(DeviceInfo, OsReleaseFallsBackToTheVendorCopy) {
    FakeRoot root;
    // Single-quoted and bare values are read as well as double-quoted ones.
    root.write("usr/lib/os-release", "NAME='Fedora Linux'\nVERSION_ID=40\n");
    EXPECT_EQ(get_desktop_device_info(root.path()).os_type, "Fedora Linux 40");
}

TEST(DeviceInfo, CommandAnswersForThisMachine) {
    auto answer = lib::run_command("get_desktop_device_info", Json::object(), lib::Caller{"main"});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["deviceType"], "pc");
    // The name depends on the machine, so the check is only that there is one.
    EXPECT_FALSE((*answer)["deviceName"].get<std::string>().empty());
}

}  // namespace
}  // namespace kova::device
