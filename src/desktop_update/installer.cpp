/*
 * Downloads an update package into a folder of its own under the user's download directory and
 * hands it to the desktop. The URL is first reduced to a plain file name with an accepted ending;
 * the download then runs under the host rule and size limit, with a signature check when a signing
 * key is set. A Debian package is opened directly, while for an AppImage only its folder is shown.
 * Failures at any stage come back as a message that names the stage.
 */
#include "desktop_update/installer.hpp"

#include "desktop_update/signature.hpp"
#include "framework/paths.hpp"
#include "http/allow_list.hpp"
#include "platform/download.hpp"
#include "platform/opener.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef KOVA_UPDATE_SIGNING_KEY
#define KOVA_UPDATE_SIGNING_KEY ""
#endif

namespace kova::desktop_update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFallbackName = "KovaDesktop-installer";
constexpr std::uint64_t kMaxInstallerBytes = 1024ull * 1024 * 1024;
constexpr std::uint64_t kMaxSignatureBytes = 4096;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal, otherwise the percent sign is kept as an
        // ordinary character: "a%20b" becomes "a b", but "a%2" and "a%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Length of the well-formed UTF-8 character at `at`, or the length of the broken start that one
// replacement character stands for (negative).
int utf8_step(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(at);
    // Bytes below 0xC2 and from 0xF5 up cannot start a multi-byte character. ASCII falls in that
    // range too, so the caller has to deal with it first.
    int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0) return -1;
    unsigned char low = 0x80, high = 0xBF;
    // The second byte has a narrower range after four leads: 0xE0 and 0xF0 exclude overlong forms,
    // 0xED excludes surrogates, and 0xF4 excludes values above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (int k = 1; k < length; ++k) {
        if (at + k >= bytes.size()) return -k;
        unsigned char c = byte(at + k);
        // The offending byte is not counted, so it is read afresh as a possible start. For E2 82
        // 41 the result is -2, and 41 is then seen as the letter A.
        if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return -k;
    }
    return length;
}

std::string last_segment(std::string_view url) {
    // The query goes before the last slash is sought, because it may hold slashes itself:
    // "a/b.deb?x=c/d" gives "b.deb".
    url = url.substr(0, url.find('?'));
    url = url.substr(0, url.find('#'));
    auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

bool ends_with_nocase(std::string_view name, std::string_view suffix) {
    // Without this test the iterator below would start before the beginning of a short name.
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// A returned string is the reason for rejection. A signature that cannot be fetched is reported as
// a failure too, so it does not pass as an unsigned package.
std::optional<std::string> fetch_and_check_signature(const std::string& url, const Settings& settings, const fs::path& file) {
    platform::download::Request request;
    request.url = signature_url(url);
    request.host_allowed = settings.host_allowed;
    request.max_bytes = kMaxSignatureBytes;
    request.authorities_file = settings.authorities_file;
    auto signature = platform::download::fetch(request);
    if (!signature) return "no signature: " + signature.error();
    return check_signature(file, *signature, settings.signing_key);
}

}  // namespace

// quit_after is left out of the JSON; code that needs it must read the struct.
Json to_json(const UpdateInstallerResult& result) { return Json{{"path", result.path}, {"fileName", result.file_name}}; }

std::string sanitize_file_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out += std::isalnum(c) || c == '-' || c == '.' || c == '_' ? char(c) : '_';
            ++i;
            continue;
        }
        int step = utf8_step(name, i);
        out += '_';
        // A whole character, or one broken start, becomes a single underscore, so a two-byte
        // letter does not turn into two. The step is never zero, so the loop moves on.
        i += std::size_t(step < 0 ? -step : step);
    }
    auto strip = [&](char c) {
        auto first = out.find_first_not_of(c);
        if (first == std::string::npos) return out.clear();
        out = out.substr(first, out.find_last_not_of(c) - first + 1);
    };
    strip('.');
    strip('_');
    return out.empty() ? std::string(kFallbackName) : out;
}

bool is_debian_package(std::string_view name) { return name.size() >= 4 && ends_with_nocase(name, ".deb"); }

Result<std::string> choose_installer_name(std::string_view url, std::string_view version) {
    // Decoding comes before sanitizing so that an encoded slash is replaced as well: "..%2Fa.deb"
    // becomes "../a.deb", then ".._a.deb", and after stripping dots and underscores "a.deb".
    std::string name = sanitize_file_name(percent_decode(last_segment(url)));
    // A name without a dot is replaced, not extended: for version "1.2.0" it becomes
    // "KovaDesktop-1.2.0.AppImage". A URL ending in a slash also arrives here, through the
    // fallback name.
    if (name.find('.') == std::string::npos) name = "KovaDesktop-" + sanitize_file_name(version) + ".AppImage";
    if (!is_debian_package(name) && !ends_with_nocase(name, ".appimage")) return error("不支持的更新包格式：" + name);
    return name;
}

// The suffix goes on the path, ahead of any query or fragment: "a.deb?x=1" becomes
// "a.deb.sig?x=1".
std::string signature_url(std::string_view url) {
    auto end = url.find_first_of("?#");
    if (end == std::string_view::npos) return std::string(url) + ".sig";
    return std::string(url.substr(0, end)) + ".sig" + std::string(url.substr(end));
}

Settings built_in_settings() {
    Settings settings;
    settings.host_allowed = [](std::string_view host) { return http::is_allowed_host(host, http::built_in_allow_list()); };
    settings.signing_key = KOVA_UPDATE_SIGNING_KEY;
    return settings;
}

Result<UpdateInstallerResult> download_and_open_update_installer(const std::string& url, const std::string& version,
                                                                 const Settings& settings) {
    auto name = choose_installer_name(url, version);
    if (!name) return error(name.error());
    auto downloads = framework::download_dir();
    if (!downloads) return error("获取下载目录失败：" + downloads.error());
    const fs::path folder = *downloads / "KovaDesktop" / "update";
    std::error_code failure;
    // A folder that already exists is not an error, so repeated updates reuse it.
    fs::create_directories(folder, failure);
    if (failure) return error("创建更新目录失败：" + failure.message());
    const fs::path target = folder / *name;

    platform::download::Request request;
    request.url = url;
    request.host_allowed = settings.host_allowed;
    request.max_bytes = kMaxInstallerBytes;
    request.authorities_file = settings.authorities_file;
    platform::download::Verifier verify;
    if (!settings.signing_key.empty())
        verify = [&](const fs::path& file) { return fetch_and_check_signature(url, settings, file); };
    // The failing step selects the message shown to the user, and the early return keeps a failed
    // download from being made executable or opened.
    if (auto failed = platform::download::to_file(request, target, verify)) {
        using platform::download::Step;
        switch (failed->step) {
            case Step::Request: return error("下载安装包失败：" + failed->text);
            case Step::CreateFile: return error("创建安装包文件失败：" + failed->text);
            case Step::WriteFile: return error("写入安装包失败：" + failed->text);
            case Step::Verify: return error("启动自动安装失败：" + failed->text);
            case Step::SaveFile: return error("保存更新包失败：" + failed->text);
        }
    }
    // An AppImage is itself the program to run, so it needs the execute bit.
    if (::chmod(target.c_str(), 0755) != 0) return error(std::string("设置更新包权限失败：") + std::strerror(errno));

    UpdateInstallerResult result{target.string(), *name, false};
    if (is_debian_package(*name)) {
        if (auto handed = platform::opener::open_file(target.string()); !handed)
            return error("启动自动安装失败：" + handed.error());
        // Set only after the package was handed over; for an AppImage the flag stays false.
        result.quit_after = true;
    } else if (auto shown = platform::opener::open_file(folder.string()); !shown) {
        return error("打开安装包失败：" + shown.error());
    }
    return result;
}

}  // namespace kova::desktop_update
