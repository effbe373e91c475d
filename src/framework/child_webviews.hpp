#pragma once
// Child webviews: web views of other sites laid over a window's own page, each in a web context of
// its own (a web process and website data of its own, nothing kept after it closes), kept to http
// and https pages. Their pages reach the application through one event only: the bridge event,
// sent to the window that holds them and stamped with their label there. Main loop only.
#include "framework/child_webview_args.hpp"
#include "framework/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kova::framework::child_webviews {

// The one event a child page may send to the window that holds it; its payload reaches that window
// as {label, request}. Set once at start-up; without it child pages send nothing.
void set_bridge_event(std::string event);

// Whether `event` is the bridge event, which only the shell sends: no page may send it itself.
bool is_bridge_event(std::string_view event);

// Has a child webview made ahead, in no window, with its web process started, when the main loop is
// idle: the next child webview shows its page sooner. A child webview's page loaded or its close asks
// for the next one this way too.
void keep_one_ahead();

// Creates a child webview of window `owner` showing `url` in the box `bounds`; fails when the label
// is taken or the window cannot hold child webviews.
Status create(const std::string& owner, const std::string& label, const std::string& url, child_webview_args::Bounds bounds,
              bool focus);

// The operations below act only on a child webview of `owner`.
Status set_position(const std::string& owner, const std::string& label, child_webview_args::Point at);
Status set_size(const std::string& owner, const std::string& label, child_webview_args::Size size);
Status show(const std::string& owner, const std::string& label);
Status hide(const std::string& owner, const std::string& label);
Status focus(const std::string& owner, const std::string& label);
// Closes it and ends its web process.
Status close(const std::string& owner, const std::string& label);

// Where it is drawn, in the window's logical pixels, and whether it is shown.
struct Placement {
    child_webview_args::Bounds bounds;
    bool visible = false;
};
Result<Placement> placement(const std::string& owner, const std::string& label);

std::vector<std::string> labels(const std::string& owner);
bool owns(const std::string& owner, const std::string& label);

// Delivers an event to the page of a child webview of `owner` (its handlers of that name hear it).
Status deliver(const std::string& owner, const std::string& label, const std::string& event, const Json& payload);

}  // namespace kova::framework::child_webviews
