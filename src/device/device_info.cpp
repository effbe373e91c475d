/*
 * Collects the machine's name, type, system and a derived id into one record and turns that into
 * JSON. Each fact is read on its own, and a missing or blank source leads to a fallback text, or
 * to an empty id. The id path reads the machine id, parses it strictly into 16 bytes, and uses
 * those only as an HMAC key, so the record holds the digest-based UUID and not the machine id.
 */
#include "device/device_info.hpp"

#include "device/env_file.hpp"

#include <glib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kova::device {
namespace {

// This program's own id: the message the machine id is keyed over, so the derived id is the same
// on every run of this program and unrelated to the ids other programs derive.
constexpr std::array<unsigned char, 16> kAppId{0x6b, 0x9e, 0x21, 0x4c, 0xd3, 0x57, 0x4a, 0x0f,
                                               0x91, 0x2e, 0x8d, 0x63, 0xb5, 0x70, 0x1c, 0xe4};

// Empty text counts as blank too, since all_of holds for an empty range.
bool is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Turns a blank value into no value, so callers can chain fallbacks with one test. A usable value
// comes back untrimmed.
std::optional<std::string> usable(std::optional<std::string> value) {
    if (!value || is_blank(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> kernel_hostname() {
    std::array<char, 256> name{};
    // One byte less than the buffer is offered, so the last zero stays as terminator even when the
    // name fills the rest.
    if (gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
    return std::string(name.data());
}

std::optional<std::string> hostname_env() {
    const char* value = std::getenv("HOSTNAME");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string trim_copy(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// "<system> <version>": the os-release NAME and VERSION_ID ("Debian GNU/Linux 12").
std::string os_type(const std::filesystem::path& root) {
    // The paths are appended without a leading slash; an absolute right-hand side would replace
    // root.
    std::filesystem::path file = root / "etc/os-release";
    // The second location is tried only when the first file does not exist, not when it lacks a
    // key.
    if (!std::filesystem::exists(file)) file = root / "usr/lib/os-release";
    auto name = usable(env_file_value(file, "NAME"));
    auto version = usable(env_file_value(file, "VERSION_ID"));
    // Each half falls back separately, so a system with neither key gives "Linux unknown".
    return trim_copy(name.value_or("Linux")) + " " + trim_copy(version.value_or("unknown"));
}

// Only the first line counts. A missing file gives empty text, which parse_machine_id refuses and
// which so ends as an empty unique id.
std::string read_machine_id(const std::filesystem::path& root) {
    std::ifstream in(root / "etc/machine-id");
    std::string line;
    std::getline(in, line);
    return line;
}

// Accepts exactly 32 hex digits of either case, after trimming, and refuses an id whose bytes are
// all zero.
std::optional<std::array<unsigned char, 16>> parse_machine_id(std::string_view text) {
    std::string id = trim_copy(text);
    if (id.size() != 32) return std::nullopt;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            char c = id[2 * i + k];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            // The first digit is the high half: "6b" gives 6, then 6 * 16 + 11 = 107.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })) return std::nullopt;
    return bytes;
}

}  // namespace

std::string pick_device_name(const std::optional<std::string>& pretty_hostname, const std::optional<std::string>& hostname_env,
                             const std::optional<std::string>& kernel_hostname) {
    if (auto pretty = usable(pretty_hostname)) return trim_copy(*pretty);
    // The environment can hold arbitrary bytes, so a value that is not valid UTF-8 is passed over
    // in favour of the kernel's name.
    if (hostname_env && !is_blank(*hostname_env) && g_utf8_validate(hostname_env->data(), static_cast<gssize>(hostname_env->size()), nullptr)) return *hostname_env;
    if (auto kernel = usable(kernel_hostname)) return trim_copy(*kernel);
    return "Kova Desktop";
}

std::string app_specific_machine_id(const std::string& machine_id_text) {
    auto machine_id = parse_machine_id(machine_id_text);
    if (!machine_id) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), machine_id->data(), static_cast<int>(machine_id->size()), kAppId.data(), kAppId.size(),
             digest.data(), &length) == nullptr)
        return {};
    // A random-form (version 4, RFC 4122 variant) UUID from the first 16 bytes.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);
    // The top two bits become 10, so the fourth group starts with 8, 9, A or B; 0xFF, for example,
    // becomes 0xBF. Changing this or the byte choice would change every machine's id.
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    std::array<char, 37> text{};
    std::snprintf(text.data(), text.size(), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8],
                  digest[9], digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
    return std::string(text.data());
}

DesktopDeviceInfo get_desktop_device_info(const std::filesystem::path& root) {
    DesktopDeviceInfo info;
    info.device_name = pick_device_name(env_file_value(root / "etc/machine-info", "PRETTY_HOSTNAME"), hostname_env(), kernel_hostname());
    info.device_type = "pc";
    info.os_type = os_type(root);
    info.unique_id = app_specific_machine_id(read_machine_id(root));
    return info;
}

Json to_json(const DesktopDeviceInfo& info) {
    return Json{{"deviceName", info.device_name},
                {"deviceType", info.device_type},
                {"osType", info.os_type},
                {"uniqueId", info.unique_id}};
}

}  // namespace kova::device
