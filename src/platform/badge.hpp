#pragma once
// The application's badge on Linux docks: the Unity LauncherEntry signal on the session bus
// (`count`, `count-visible`), which docks match to the running program by its desktop entry.
#include "framework/result.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kova::platform::badge {

// Shows `count` on the dock entry of `desktop_entry` ("<name>.desktop"), or hides it when none.
Status set_count(std::string_view desktop_entry, std::optional<std::int64_t> count);

}  // namespace kova::platform::badge
