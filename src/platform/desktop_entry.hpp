#pragma once
// The program's place in the desktop: its desktop entry and its icon in the user's hicolor icon
// theme (so launchers and docks match its badge and notifications show the product icon), and
// the icon its windows carry.
#include "framework/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kova::platform::desktop_entry {

struct Spec {
    std::string id;               // the entry's file name without ".desktop"; also the icon's name
    std::string name;             // shown by launchers
    std::filesystem::path exec;   // the program, absolute
    std::span<const std::uint8_t> icon_png;  // square, at least as large as the largest icon size
    std::string wm_class;         // the windows' WM_CLASS instance, so docks match them to the entry
};

// The entry's text; `icon_stamp` names the icon it was installed with.
std::string entry_text(const Spec& spec, const std::string& icon_stamp);

// The program's own entry: its identifier, name and path, and the WM_CLASS GTK gives its windows.
Spec program_spec(std::string id, std::string name, std::span<const std::uint8_t> icon_png);

// Writes <data home>/applications/<id>.desktop and <data home>/icons/hicolor/<n>x<n>/apps/<id>.png
// when one is missing or the entry is outdated (another program path, name or icon). Each file is
// written whole (temp file, then rename). Answers whether anything was written.
Result<bool> install(const Spec& spec, const std::filesystem::path& data_home);

// The system's data folders (XDG_DATA_DIRS, e.g. /usr/share), where an installed package puts its entry.
std::vector<std::filesystem::path> system_data_dirs();

// True when one of `data_dirs` already holds the entry `install` would write for `spec`, with all
// its icons: an installed package serves the program, so no per-user copy is needed.
bool served_by(const Spec& spec, const std::vector<std::filesystem::path>& data_dirs);

// Gives every window of the program (also those made later) the icon, in the usual sizes. The
// pictures are made on the calling thread (keep it off the main loop) and applied on the main loop.
Status set_window_icon(std::span<const std::uint8_t> icon_png);

}  // namespace kova::platform::desktop_entry
