/*
 * Finds the Flameshot program, runs it for a capture the user selects, and downloads its package.
 * detect_flameshot_installation goes through the paths of flameshot_candidates before trying the
 * bare command. capture_flameshot resolves the command, runs it and passes its output on as base64
 * only after size and PNG checks. download_flameshot uses a given address or lets
 * choose_flameshot_asset pick one from the release listing. Failures come back as error results,
 * and the one piece of shared state is the flag that admits a single capture at a time.
 */
#include "screenshot/flameshot.hpp"

#include "db/connection/codec.hpp"
#include "framework/paths.hpp"
#include "platform/download.hpp"
#include "platform/process.hpp"
#include "platform/rgba_image.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#ifndef KOVA_RELEASE_API_HOST
// A build can define this and the next macro itself to use other hosts.
#define KOVA_RELEASE_API_HOST "api.github.com"
#endif
#ifndef KOVA_TOOL_DOWNLOAD_HOSTS
// Comma-separated for host_in_list, which compares whole names, so each host that serves packages
// has to be listed.
#define KOVA_TOOL_DOWNLOAD_HOSTS "github.com,objects.githubusercontent.com,release-assets.githubusercontent.com"
#endif

namespace kova::screenshot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kReleasePath = "/repos/flameshot-org/flameshot/releases/latest";
constexpr std::string_view kUserAgent = "KovaClient/1.0";
// The package of the tool is far below this; anything bigger is not what we asked for.
constexpr std::uint64_t kMaxPackageBytes = 256ull * 1024 * 1024;
constexpr std::uint64_t kMaxListingBytes = 4ull * 1024 * 1024;
// A PNG of the largest picture the clipboard takes is well below this.
constexpr std::size_t kMaxCaptureBytes = 256u * 1024 * 1024;
constexpr std::uint64_t kMaxCapturePixels = 50'000'000;
// The most a PNG of this size can hold: every pixel as 16-bit RGBA with its row's filter byte, stored
// uncompressed (deflate adds 5 bytes per 64 KiB block at worst), plus room for its other chunks.
std::uint64_t png_size_bound(platform::PixelSize size) {
    // For 1920 by 1080 a row takes 1920 * 8 + 1 = 15361 bytes and raw is 16589880. That adds 253 *
    // 5 = 1265 bytes for blocks and 1048576 for other chunks, 17639721 in all. The arithmetic is
    // 64-bit, and the caller checks the pixel limit first.
    const std::uint64_t raw = std::uint64_t(size.height) * (std::uint64_t(size.width) * 8 + 1);
    return raw + raw / 65535 * 5 + 1024 * 1024;
}

// The user picks the area by hand; a capture left open longer than this is abandoned.
constexpr auto kCaptureTimeLimit = std::chrono::minutes(10);
// Names the tool is installed under: the distribution package, and the Flatpak export.
constexpr std::string_view kProgramNames[] = {"flameshot", "org.flameshot.Flameshot"};

// Empty when HOME is unset; flameshot_candidates then leaves out the paths below it.
std::string home() {
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

// stat follows links, so a link to an executable counts. The regular-file test matters because a
// folder usually has execute permission too.
bool is_executable_file(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, so each character is taken as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool contains_any(const std::string& name, std::initializer_list<std::string_view> tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view t) { return name.find(t) != std::string::npos; });
}

// Matches whole entries without regard to case and knows no wildcards: "github.com" in the list
// does not admit "api.github.com". Empty entries are skipped, so an empty host never matches.
bool host_in_list(std::string_view host, std::string_view list) {
    std::string_view rest = list;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        if (!item.empty() && lower(std::string(item)) == lower(std::string(host))) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

std::string trim(std::string_view text) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// A command path from the settings runs only when it is an absolute path to an executable file
// carrying the tool's name; "flameshot" alone is looked up in PATH.
Result<std::pair<std::string, bool>> resolve_command(const std::optional<std::string>& command_path) {
    std::string command = command_path.value_or("flameshot");
    // The second value becomes search_path for the process: true only for the bare name, false for
    // a checked absolute path.
    if (command == "flameshot") return std::pair{command, true};
    std::string name = fs::path(command).filename().string();
    bool named = std::find(std::begin(kProgramNames), std::end(kProgramNames), name) != std::end(kProgramNames);
    // "bin/flameshot" has the right name but fails for want of a leading slash, "/opt/tools/other"
    // fails on its name, and an empty setting fails too.
    if (command.empty() || command.front() != '/' || !named || !is_executable_file(command))
        return error("调用 " + command + " 失败: only an absolute path to an executable named flameshot is run");
    return std::pair{command, false};
}

std::atomic<bool>& capture_running() {
    static std::atomic<bool> value{false};
    return value;
}

}  // namespace

// commandPath is always present and is null when nothing was found.
Json to_json(const FlameshotStatus& status) {
    return Json{{"installed", status.installed},
                {"commandPath", status.command_path ? Json(*status.command_path) : Json(nullptr)},
                {"candidates", status.candidates}};
}

std::vector<std::string> flameshot_candidates() {
    std::vector<std::string> list;
    // Keeps the first mention only, so PATH order decides and a fixed path already found through
    // PATH is not listed twice.
    auto add = [&](std::string path) {
        if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
    };
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        // Relative entries would depend on the working folder; they are skipped. A folder of PATH is
        // listed only when it holds the tool: the list shows where it is, or where a package puts it,
        // never every tool folder of whoever started the program.
        while (std::getline(dirs, dir, ':')) {
            // An empty PATH entry stands for the working folder and is skipped like a relative
            // one. Folders that are not valid UTF-8 are left out because the list goes out as JSON
            // text.
            if (dir.empty() || dir.front() != '/' || !db::is_valid_utf8(dir)) continue;
            const std::string candidate = (fs::path(dir) / "flameshot").string();
            if (is_executable_file(candidate)) add(candidate);
        }
    }
    // From here on paths are added whether or not the file exists, so a listed candidate is no
    // proof of an installation.
    add("/usr/bin/flameshot");
    add("/usr/local/bin/flameshot");
    const std::string h = home();
    if (!h.empty()) add(h + "/.local/bin/flameshot");
    add("/snap/bin/flameshot");
    add("/var/lib/flatpak/exports/bin/org.flameshot.Flameshot");
    if (!h.empty()) add(h + "/.local/share/flatpak/exports/bin/org.flameshot.Flameshot");
    return list;
}

FlameshotStatus detect_flameshot_installation() {
    FlameshotStatus status;
    status.candidates = flameshot_candidates();
    // Tests every candidate again, since the fixed paths were added unchecked; the first
    // executable in list order wins.
    for (const auto& candidate : status.candidates) {
        if (is_executable_file(candidate)) {
            status.installed = true;
            status.command_path = candidate;
            return status;
        }
    }
    // Covers a tool that PATH reaches through a folder the list skips. The time limit keeps a
    // hanging program from blocking the check.
    platform::process::Options options;
    options.time_limit = 5s;
    options.search_path = true;
    if (platform::process::run({"flameshot", "--version"}, options).ok()) {
        status.installed = true;
        // The bare name is what resolve_command accepts for a PATH lookup, so this result can be
        // handed back to capture_flameshot.
        status.command_path = "flameshot";
    }
    return status;
}

// " 1 " gives gui, --raw, --screen, 1; a missing or blank screen leaves the option out. With --raw
// the tool writes the PNG to standard output, which is where capture_flameshot reads it.
std::vector<std::string> build_flameshot_args(const std::optional<std::string>& screen) {
    std::vector<std::string> args{"gui", "--raw"};
    if (screen) {
        std::string trimmed = trim(*screen);
        if (!trimmed.empty()) {
            args.push_back("--screen");
            args.push_back(trimmed);
        }
    }
    return args;
}

Result<std::string> capture_flameshot(const std::optional<std::string>& command_path,
                                      const std::optional<std::string>& screen) {
    auto command = resolve_command(command_path);
    if (!command) return error(command.error());
    bool idle = false;
    // Test and set are one atomic step, so two calls at the same moment cannot both start a
    // capture.
    if (!capture_running().compare_exchange_strong(idle, true)) return error("截图进行中，请先完成当前截图");
    // Declared only after the flag is won: a refused call must not clear the flag of the running
    // one. From here every return resets it.
    struct Release {
        ~Release() { capture_running() = false; }
    } release;

    std::vector<std::string> argv{command->first};
    for (auto& arg : build_flameshot_args(screen)) argv.push_back(std::move(arg));
    platform::process::Options options;
    options.time_limit = kCaptureTimeLimit;
    options.max_output = kMaxCaptureBytes;
    options.search_path = command->second;
    auto outcome = platform::process::run(argv, options);
    if (!outcome) return error("调用 " + command->first + " 失败: " + outcome.error());
    // Time-out and size cap are tested ahead of the exit code, so the message names the cause even
    // when the exit code is non-zero as well.
    if (outcome->timed_out) return error("flameshot 截图超时");
    if (outcome->output_over_cap) return error("flameshot 返回的截图过大");
    if (outcome->exit_code != 0) return error("flameshot 返回非零退出码: " + std::to_string(outcome->exit_code));
    // A run that ends with code 0 but no output is reported as possibly cancelled or lacking
    // permission.
    if (outcome->output.empty()) return error("flameshot 未返回截图数据，可能已取消或缺少权限");
    auto size = platform::png_dimensions(outcome->output);
    if (!size) return error("flameshot 返回的不是 PNG 图像");
    // Widened before multiplying: 65536 by 65536 is 2^32, which would wrap to 0 in 32 bits. It
    // comes before decoding so that a huge claimed size does not lead to a huge allocation.
    if (std::uint64_t(size->width) * size->height > kMaxCapturePixels) return error("flameshot 返回的截图过大");
    // Only the picture goes to the page: its chunks up to IEND, no bigger than its pixels can need,
    // and decoding to the size its header states. A header alone proves nothing.
    auto length = platform::png_length(outcome->output);
    if (!length) return error("flameshot 返回的不是 PNG 图像");
    // Only a view into the output, without anything that follows the PNG; outcome must live until
    // the encoding is done.
    const std::string_view png(outcome->output.data(), *length);
    if (png.size() > png_size_bound(*size)) return error("flameshot 返回的截图过大");
    if (!platform::png_data_fits_header(png)) return error("flameshot 返回的截图无法解码");
    auto image = platform::decode_png({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    if (!image || image->width != size->width || image->height != size->height) return error("flameshot 返回的截图无法解码");
    // The decoded pixels served as a check only; the page gets the PNG bytes as the tool wrote
    // them.
    return db::encode_base64(png);
}

Result<std::string> choose_flameshot_asset(const std::string& listing) {
    // Parses without exceptions; malformed text yields a discarded value, which the next test
    // catches.
    Json release = Json::parse(listing, nullptr, false);
    if (release.is_discarded() || !release.is_object() || !release.contains("assets") || !release["assets"].is_array())
        return error("解析 Flameshot 版本信息失败: missing field `assets`");
    std::vector<std::pair<std::string, std::string>> assets;  // lower-cased name, url
    for (const auto& asset : release["assets"]) {
        // One malformed asset fails the whole listing; it is not skipped.
        if (!asset.is_object() || !asset.contains("name") || !asset["name"].is_string() ||
            !asset.contains("browser_download_url") || !asset["browser_download_url"].is_string())
            return error("解析 Flameshot 版本信息失败: invalid asset");
        assets.emplace_back(lower(asset["name"].get<std::string>()), asset["browser_download_url"].get<std::string>());
    }
    if (assets.empty()) return error("未找到合适的 Flameshot 安装包");
    // Keeps the order of the listing, so among equal matches the first one listed wins.
    auto filter = [](const auto& from, std::initializer_list<std::string_view> tokens) {
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& a : from)
            if (contains_any(a.first, tokens)) kept.push_back(a);
        return kept;
    };
    // This is a Debian desktop on x86-64: Linux packages, then the processor.
    auto system = filter(assets, {"debian", "linux", "ubuntu"});
    // A filter without a match is ignored, here and for the processor, so candidates is never
    // empty. Of tool.debian.amd64.deb, tool.x86_64.appimage and tool.msi only the first passes the
    // system filter and is chosen; a lone tool.appimage passes neither filter and is still found.
    auto base = system.empty() ? assets : system;
    auto candidates = filter(base, {"x86_64", "x64", "amd64", "intel"});
    if (candidates.empty()) candidates = base;
    // The extension is the outer loop, so any .deb among the candidates beats every .appimage,
    // wherever it stands in the list.
    for (std::string_view extension : {".deb", ".appimage"})
        for (const auto& [name, url] : candidates)
            if (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                return url;
    // Neither kind is there, so the first candidate is taken whatever its type.
    return candidates.front().second;
}

// Takes what follows the last slash, so the result never contains one. An address ending in a
// slash leaves nothing and gets the default name.
std::string flameshot_file_name(const std::string& url) {
    auto slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    return name.empty() ? "flameshot.bin" : name;
}

// A given address skips the listing but still has to pass the package host list and size cap
// below. The file is saved under the name taken from the address, and the result is its full path.
Result<std::string> download_flameshot(const std::optional<std::string>& url) {
    platform::download::Request request;
    request.user_agent = std::string(kUserAgent);
    std::string chosen;
    if (url) {
        chosen = *url;
    } else {
        request.url = "https://" KOVA_RELEASE_API_HOST + std::string(kReleasePath);
        request.max_bytes = kMaxListingBytes;
        request.host_allowed = [](std::string_view host) { return host_in_list(host, KOVA_RELEASE_API_HOST); };
        auto listing = platform::download::fetch(request);
        if (!listing) return error("获取 Flameshot 版本失败: " + listing.error());
        auto asset = choose_flameshot_asset(*listing);
        if (!asset) return error(asset.error());
        chosen = *asset;
    }
    auto downloads = framework::download_dir();
    if (!downloads) return error("获取下载目录失败: " + downloads.error());
    const fs::path folder = *downloads / "flameshot";
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure) return error("创建下载目录失败: " + failure.message());
    std::string name = flameshot_file_name(chosen);
    // The name comes from outside: it must stay a plain name inside the folder.
    if (name == "." || name == "..") name = "flameshot.bin";
    const fs::path target = folder / name;

    // The request that may have fetched the listing is reused, so address, size cap and host rule
    // must all be replaced; only the user agent carries over.
    request.url = chosen;
    request.max_bytes = kMaxPackageBytes;
    request.host_allowed = [](std::string_view host) { return host_in_list(host, KOVA_TOOL_DOWNLOAD_HOSTS); };
    if (auto failed = platform::download::to_file(request, target)) {
        // Steps after the file is created share one message, and the text from the download tells
        // them apart.
        switch (failed->step) {
            case platform::download::Step::Request: return error("下载失败: " + failed->text);
            case platform::download::Step::CreateFile: return error("创建文件失败: " + failed->text);
            case platform::download::Step::WriteFile:
            case platform::download::Step::Verify:
            case platform::download::Step::SaveFile: return error("写入文件失败: " + failed->text);
        }
    }
    return target.string();
}

}  // namespace kova::screenshot
