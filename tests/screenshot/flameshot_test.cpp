// The screen-capture commands against a stand-in `flameshot` placed first on PATH: a small
// script that records its arguments and answers as the real tool would (PNG on standard output,
// an exit status, nothing when cancelled).
#include "db/connection/codec.hpp"
#include "lib/dispatcher.hpp"
#include "screenshot/flameshot.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace kova {
namespace {

namespace fs = std::filesystem;

// A 1×1 PNG.
const std::string kPng = *db::decode_base64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Keeps everything in its own folder, found through `$0`. Each run adds one line with its
// arguments to `calls`, and the `mode` file picks the answer; with no such file, or an unknown
// word in it, the script sends shot.png. In `hold` it creates `started` and then waits for
// `release`, which lets a test act while a capture is surely under way.
constexpr const char* kFakeTool = R"sh(#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$*" >> "$here/calls"
case "$(cat "$here/mode" 2>/dev/null)" in
  fail) exit 3 ;;
  empty) exit 0 ;;
  text) echo "not an image" ;;
  hold) : > "$here/started"; while [ ! -e "$here/release" ]; do sleep 0.05; done; cat "$here/shot.png" ;;
  *) cat "$here/shot.png" ;;
esac
)sh";

// Gives each test a fake tool and a home folder in a temporary directory. PATH and HOME belong to
// the whole process, so they are changed before the test and put back after it.
class Flameshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into strings at once, because the text getenv points to need not survive the
        // setenv calls below.
        saved_path_ = std::getenv("PATH");
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        fs::create_directories(bin());
        // Made executable next, and its folder goes in front of the old PATH. The old folders have
        // to stay, since the script itself needs `cat`, `dirname` and `sleep`.
        testing::write_file(tool(), kFakeTool);
        ::chmod(tool().c_str(), 0755);
        testing::write_file(bin() / "shot.png", kPng);
        ::setenv("PATH", (bin().string() + ":" + saved_path_).c_str(), 1);
        ::setenv("HOME", (dir_.path() / "home").c_str(), 1);
    }
    // Runs after a failed assertion as well, so a failing test does not pass its environment on to
    // the next one.
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::setenv("HOME", saved_home_.c_str(), 1);
    }
    fs::path bin() const { return dir_.path() / "bin"; }
    fs::path tool() const { return bin() / "flameshot"; }
    // Read by the script when it starts, so a change counts from the next run on. An empty text
    // means the ordinary answer, the picture.
    void mode(const std::string& m) { testing::write_file(bin() / "mode", m); }
    // An empty answer means that the tool was never run, as the script creates the file on its
    // first run.
    std::string calls() { return fs::exists(bin() / "calls") ? testing::read_file(bin() / "calls") : ""; }

    testing::TempDir dir_;
    std::string saved_path_;
    std::string saved_home_;
};

TEST_F(Flameshot, DetectionFindsTheToolOnThePathFirst) {
    auto status = screenshot::detect_flameshot_installation();
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.command_path, tool().string());
    ASSERT_FALSE(status.candidates.empty());
    // The fake's folder leads PATH, so it comes first even on a machine that has the real tool.
    EXPECT_EQ(status.candidates.front(), tool().string());
    EXPECT_EQ(screenshot::to_json(status)["commandPath"], tool().string());
}

// Folders of PATH without the tool are looked in but not listed; the usual install places always are.
TEST_F(Flameshot, DetectionWithoutAnyCopyListsTheUsualPlaces) {
    // These places are fixed, so neither PATH nor HOME can hide a real copy there; with one
    // installed the test could not see the "not found" answer.
    for (const char* installed : {"/usr/bin/flameshot", "/usr/local/bin/flameshot", "/snap/bin/flameshot",
                                  "/var/lib/flatpak/exports/bin/org.flameshot.Flameshot"})
        if (fs::exists(installed)) GTEST_SKIP() << "this machine has " << installed;
    // The PATH set below names this folder twice, with a relative folder and an empty part
    // between; none of them may add a candidate.
    fs::create_directories(dir_.path() / "empty");
    const std::string home = (dir_.path() / "home").string();
    ::setenv("PATH", ((dir_.path() / "empty").string() + ":relative/bin::" + (dir_.path() / "empty").string()).c_str(), 1);
    auto status = screenshot::detect_flameshot_installation();
    EXPECT_FALSE(status.installed);
    EXPECT_FALSE(status.command_path.has_value());
    EXPECT_EQ(screenshot::to_json(status)["commandPath"], nullptr);
    // Compared as a whole, so the order counts too. Two of the places lie under HOME, which SetUp
    // has moved into the temporary directory.
    const std::vector<std::string> expected{
        "/usr/bin/flameshot",
        "/usr/local/bin/flameshot",
        home + "/.local/bin/flameshot",
        "/snap/bin/flameshot",
        "/var/lib/flatpak/exports/bin/org.flameshot.Flameshot",
        home + "/.local/share/flatpak/exports/bin/org.flameshot.Flameshot",
    };
    EXPECT_EQ(status.candidates, expected);
}

TEST_F(Flameshot, CaptureAnswersThePngInBase64) {
    // A full path, no command and the bare name must all reach the fake tool, the last two by way
    // of PATH.
    for (const std::optional<std::string>& command : {std::optional<std::string>(tool().string()),
                                                      std::optional<std::string>(), std::optional<std::string>("flameshot")}) {
        auto shot = screenshot::capture_flameshot(command, std::nullopt);
        ASSERT_TRUE(shot.ok()) << shot.error();
        EXPECT_EQ(*shot, db::encode_base64(kPng));
    }
    // One line for each of the three runs, and no `--screen` since no screen was given.
    EXPECT_EQ(calls(), "gui --raw\ngui --raw\ngui --raw\n");
}

TEST_F(Flameshot, ScreenArgumentIsTrimmedAndBlankMeansNone) {
    EXPECT_EQ(screenshot::build_flameshot_args(std::string("  1 ")),
              (std::vector<std::string>{"gui", "--raw", "--screen", "1"}));
    EXPECT_EQ(screenshot::build_flameshot_args(std::string(" \t ")), (std::vector<std::string>{"gui", "--raw"}));
    EXPECT_EQ(screenshot::build_flameshot_args(std::nullopt), (std::vector<std::string>{"gui", "--raw"}));
    // The same trimming seen through the command's entry, where the arguments arrive as JSON under
    // `commandPath` and `screen`: " 2" reaches the tool as "2".
    auto answer = lib::run_command("capture_flameshot", Json{{"commandPath", tool().string()}, {"screen", " 2"}}, {"main"});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(calls(), "gui --raw --screen 2\n");
}

TEST_F(Flameshot, FailuresAnswerTheirTexts) {
    // `fail` exits with 3, and that number appears in the text. `empty` exits with 0 but prints
    // nothing, which is how a cancelled capture looks. `text` also succeeds, but what it prints is
    // no picture.
    const std::pair<const char*, std::string> cases[] = {
        {"fail", "flameshot 返回非零退出码: 3"},
        {"empty", "flameshot 未返回截图数据，可能已取消或缺少权限"},
        {"text", "flameshot 返回的不是 PNG 图像"},
    };
    for (const auto& [m, text] : cases) {
        mode(m);
        auto shot = screenshot::capture_flameshot(tool().string(), std::nullopt);
        ASSERT_FALSE(shot.ok()) << m;
        EXPECT_EQ(shot.error(), text) << m;
    }
}

// A PNG chunk with its checksum.
std::string chunk(const std::string& type, const std::string& data) {
    // Four bytes, the most significant first, as PNG stores its numbers: 64 becomes 0, 0, 0, 64.
    auto word = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)}; };
    const std::string typed = type + data;
    // The length counts the data alone, while the checksum covers the type as well.
    return word(std::uint32_t(data.size())) + typed + word(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// A header of `width` × `height` (8-bit RGBA) before the rest of the 1×1 picture's chunks.
std::string withHeader(std::uint32_t width, std::uint32_t height) {
    // Four bytes of width, four of height and five single ones, of which the last three stay 0.
    std::string header(13, '\0');
    // Takes the highest byte first, by shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i) & 0xff);
        header[4 + i] = char(height >> (24 - 8 * i) & 0xff);
    }
    header[8] = 8;
    header[9] = 6;
    // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so the remaining
    // chunks begin at 33. The new header gets its own checksum, so only its contents can be at
    // fault.
    return kPng.substr(0, 8) + chunk("IHDR", header) + kPng.substr(33);
}

TEST_F(Flameshot, OnlyAPictureThatDecodesToItsHeaderReachesThePage) {
    const std::string zeros(20u * 1024 * 1024, '\0');
    // The texts show which check caught the picture. Byte 40 is the last letter of the second
    // chunk's type (33, then 4 bytes of length and 3 letters); the checksum covers the type, so
    // changing it breaks the chunk. The 64 × 64 header passes the chunk checks and fails only when
    // decoded. The chunk of zeros has a right checksum, so it is refused for its size.
    const std::pair<std::string, std::string> refused[] = {
        // A 1×1 header and then nothing but zeros: no chunk after the header, no end.
        {kPng.substr(0, 33) + zeros, "flameshot 返回的不是 PNG 图像"},
        // A chunk whose checksum is wrong.
        {kPng.substr(0, 40) + "X" + kPng.substr(41), "flameshot 返回的不是 PNG 图像"},
        // Well-formed chunks whose header states more pixels than the data holds.
        {withHeader(64, 64), "flameshot 返回的截图无法解码"},
        // A 1×1 picture carrying 20 MiB in a chunk of its own: more than such a picture can hold.
        {kPng.substr(0, 33) + chunk("zzZz", zeros) + kPng.substr(33), "flameshot 返回的截图过大"},
    };
    for (const auto& [shot, text] : refused) {
        // No mode is set in this test, so the script sends whatever lies in shot.png.
        testing::write_file(bin() / "shot.png", shot);
        auto answer = screenshot::capture_flameshot(tool().string(), std::nullopt);
        ASSERT_FALSE(answer.ok()) << text;
        EXPECT_EQ(answer.error(), text);
    }
    // What follows the end of the picture never reaches the page.
    testing::write_file(bin() / "shot.png", kPng + zeros);
    auto answer = screenshot::capture_flameshot(tool().string(), std::nullopt);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The same zeros that were refused inside the picture are cut off after it, and exactly the
    // original bytes remain.
    EXPECT_EQ(*answer, db::encode_base64(kPng));
}

TEST_F(Flameshot, OnlyTheToolItselfIsRun) {
    // A working program in the tool's own folder, so its refusal must come from its name.
    fs::copy_file("/bin/sh", bin() / "sh");
    testing::write_file(bin() / "flameshot.txt", "");
    // Besides other programs, this covers relative paths, a path where no file is, a name that
    // only begins like the tool's, and no name.
    const std::string refused[] = {"/bin/sh", (bin() / "sh").string(), "bin/flameshot", "./flameshot",
                                   (dir_.path() / "missing" / "flameshot").string(), (bin() / "flameshot.txt").string(),
                                   ""};
    for (const auto& command : refused) {
        auto shot = screenshot::capture_flameshot(command, std::nullopt);
        ASSERT_FALSE(shot.ok()) << command;
        // `rfind` with position 0 asks whether the text begins with this part; the cause that
        // follows is left open.
        EXPECT_EQ(shot.error().rfind("调用 " + command + " 失败: ", 0), 0u) << shot.error();
    }
    // None of the attempts may have started the script, not even the relative paths that end in
    // its name.
    EXPECT_EQ(calls(), "");
}

TEST_F(Flameshot, OneCaptureAtATime) {
    mode("hold");
    // Runs in a thread of its own because the call returns only when the script ends. The loop
    // below waits for `started`, so the second capture surely overlaps the first.
    auto first = std::async(std::launch::async, [&] { return screenshot::capture_flameshot(tool().string(), std::nullopt); });
    while (!fs::exists(bin() / "started")) std::this_thread::yield();
    // Has to be refused at once: `release` is written only after this call, so waiting for the
    // first capture here would never end.
    auto second = screenshot::capture_flameshot(tool().string(), std::nullopt);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "截图进行中，请先完成当前截图");
    testing::write_file(bin() / "release", "");
    // Waits for the first capture, which can finish now that `release` exists.
    auto shot = first.get();
    ASSERT_TRUE(shot.ok()) << shot.error();
    // A single line shows that the refused capture never reached the tool.
    EXPECT_EQ(calls(), "gui --raw\n");
    // The tool is free again once the capture ended.
    mode("");
    EXPECT_TRUE(screenshot::capture_flameshot(tool().string(), std::nullopt).ok());
}

TEST(FlameshotRelease, ChoosesTheDebianPackageForThisProcessor) {
    // Builds the text of a release answer with just the fields these cases need, keeping the
    // assets in the order given.
    auto listing = [](std::initializer_list<const char*> names) {
        Json assets = Json::array();
        for (const char* name : names)
            assets.push_back({{"name", name}, {"browser_download_url", std::string("https://github.com/dl/") + name}});
        return Json{{"tag_name", "v13.0.0"}, {"assets", assets}}.dump();
    };
    // The expected files are those for x86-64. A .deb for the processor wins over an AppImage
    // listed before it, and an arm64 .deb is passed over although it comes earlier.
    const std::pair<std::string, std::string> cases[] = {
        {listing({"Flameshot-13.0.0.dmg", "flameshot-13.0.0-win64.zip", "flameshot-13.0.0-1.debian-12.arm64.deb",
                  "flameshot-13.0.0-1.debian-12.amd64.deb", "Flameshot-13.0.0.x86_64.AppImage"}),
         "https://github.com/dl/flameshot-13.0.0-1.debian-12.amd64.deb"},
        {listing({"Flameshot-13.0.0.x86_64.AppImage", "flameshot-13.0.0-1.ubuntu-22.04.amd64.deb"}),
         "https://github.com/dl/flameshot-13.0.0-1.ubuntu-22.04.amd64.deb"},
        // Linux assets, only one of them for this processor.
        {listing({"flameshot-13.0.0-linux-arm64.tar.gz", "flameshot-13.0.0-linux-x86_64.tar.gz"}),
         "https://github.com/dl/flameshot-13.0.0-linux-x86_64.tar.gz"},
        // Nothing for Linux and nothing naming the processor: every asset is a candidate, the first wins.
        {listing({"Flameshot-13.0.0.dmg", "flameshot-13.0.0-win64.zip"}), "https://github.com/dl/Flameshot-13.0.0.dmg"},
    };
    for (const auto& [text, url] : cases) {
        auto chosen = screenshot::choose_flameshot_asset(text);
        ASSERT_TRUE(chosen.ok()) << chosen.error();
        EXPECT_EQ(*chosen, url);
    }
    // A well-formed answer without assets has a text of its own, apart from an answer that cannot
    // be read.
    auto none = screenshot::choose_flameshot_asset(listing({}));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "未找到合适的 Flameshot 安装包");
    // Text that is no JSON, an object without `assets`, and an asset without a download address.
    for (const char* bad : {"not json", R"({"name":"x"})", R"({"assets":[{"name":"a"}]})"}) {
        auto parsed = screenshot::choose_flameshot_asset(bad);
        ASSERT_FALSE(parsed.ok()) << bad;
        EXPECT_EQ(parsed.error().rfind("解析 Flameshot 版本信息失败: ", 0), 0u) << parsed.error();
    }
}

TEST_F(Flameshot, DownloadsOnlyOverHttpsFromAllowedHosts) {
    // The file name is the last part of the address; an address ending in a slash has none and
    // gets the fallback name.
    EXPECT_EQ(screenshot::flameshot_file_name("https://github.com/a/flameshot.deb"), "flameshot.deb");
    EXPECT_EQ(screenshot::flameshot_file_name("https://github.com/a/"), "flameshot.bin");
    // Each address breaks one condition: an allowed host without https, https with another host,
    // and a scheme that is not for the web.
    for (const char* url : {"http://github.com/a/flameshot.deb", "https://evil.example/flameshot.deb", "file:///etc/hostname"}) {
        auto saved = screenshot::download_flameshot(std::string(url));
        ASSERT_FALSE(saved.ok()) << url;
        EXPECT_EQ(saved.error().rfind("下载失败: ", 0), 0u) << saved.error();
    }
    const fs::path folder = dir_.path() / "home" / "Downloads" / "flameshot";
    // The folder is there although every download was refused. It lies under the HOME that SetUp
    // moved, so the user's own downloads are not touched.
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder)) << "a refused download leaves nothing behind";
}

}  // namespace
}  // namespace kova
