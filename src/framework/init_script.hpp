#pragma once
// The page interface injected at document start into the top frame of the application's own
// pages: the command channel (with this run's invoke key), event delivery and the window label.
#include <string>
#include <string_view>

namespace kova::framework::init_script {

// Path prefix of command calls on the application origin: POST <prefix><command name>.
inline constexpr std::string_view kIpcPath = "/__kova_ipc__/";
inline constexpr std::string_view kKeyHeader = "Kova-Invoke-Key";
inline constexpr std::string_view kMessageHandler = "kovaIpc";

std::string build(std::string_view invoke_key, std::string_view window_label);

}  // namespace kova::framework::init_script
