#pragma once
// What machine the program runs on, read from the system's own files. Never fails and starts
// no child process: every fact has a fallback.
#include "framework/result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace kova::device {

struct DesktopDeviceInfo {
    std::string device_name;
    std::string device_type;
    std::string os_type;
    std::string unique_id;
};

// `root` is the folder the system files are read under ("/" in the program, a fixture in tests).
DesktopDeviceInfo get_desktop_device_info(const std::filesystem::path& root = "/");

Json to_json(const DesktopDeviceInfo& info);

// The first usable name: the pretty name of machine-info, then $HOSTNAME when it holds more than
// white space (used untrimmed), then the kernel's host name, then "Kova Desktop".
std::string pick_device_name(const std::optional<std::string>& pretty_hostname,
                             const std::optional<std::string>& hostname_env,
                             const std::optional<std::string>& kernel_hostname);

// An app-specific id derived from the machine id (HMAC-SHA-256 keyed with the machine id over
// this program's id), in upper-case UUID form; empty text without a valid machine id. The raw
// machine id never leaves the module.
std::string app_specific_machine_id(const std::string& machine_id_text);

}  // namespace kova::device
