#pragma once
// The page interface injected at document start into the top frame of the application's own
// pages: the command channel (with this run's invoke key), event delivery and the window label.
// The message fallback's handler exists only in a separate script world, reached by a relay
// script injected into the same top frames.
#include <string>
#include <string_view>

namespace kova::framework::init_script {

// Path prefix of command calls on the application origin: POST <prefix><command name>.
inline constexpr std::string_view kIpcPath = "/__kova_ipc__/";
inline constexpr std::string_view kKeyHeader = "Kova-Invoke-Key";
// The body's length in bytes: the shell stops reading there instead of asking the stream for an
// end it is slow to report.
inline constexpr std::string_view kBodyLengthHeader = "Kova-Body-Length";
inline constexpr std::string_view kMessageHandler = "kovaIpc";
// The script world of the message fallback's relay; pages and frames have no script in it.
inline constexpr std::string_view kBridgeWorld = "kova-bridge";
inline constexpr std::string_view kRequestEvent = "kova-ipc-request";
inline constexpr std::string_view kReplyEvent = "kova-ipc-reply";

std::string build(std::string_view invoke_key, std::string_view window_label);

// The page interface of a child webview: the same shape, but its calls go only through the message
// relay, carry no invoke key and reach only what child pages may do.
std::string build_child(std::string_view window_label);

// The relay between the page's fallback calls and the message handler, run in the bridge world.
std::string build_relay(std::string_view invoke_key);

}  // namespace kova::framework::init_script
