#pragma once
// Launch at login through an XDG autostart entry: $XDG_CONFIG_HOME/autostart/<identifier>.desktop
// (~/.config when the variable is unset), which starts this program without arguments.
#include "framework/result.hpp"

#include <filesystem>
#include <string>

namespace kova::platform::autostart {

struct Entry {
    std::string identifier;              // names the file
    std::string name;                    // shown by session managers
    std::filesystem::path executable;    // started at login
};

Result<std::filesystem::path> entry_path(const std::string& identifier);

// True when the entry exists and is not switched off (Hidden, X-GNOME-Autostart-enabled=false).
Result<bool> is_enabled(const std::string& identifier);

Status enable(const Entry& entry);
Status disable(const std::string& identifier);  // succeeds when there is no entry

// The program that is running now.
Result<std::filesystem::path> current_executable();

// The Exec value for a program with no arguments: quoted, with the characters that quoting
// reserves escaped and "%" doubled.
std::string exec_line(const std::filesystem::path& executable);

}  // namespace kova::platform::autostart
