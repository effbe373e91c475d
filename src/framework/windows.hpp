#pragma once
// Window operations by label. Every function may be called from any thread: the work runs on the
// GTK main loop and the caller gets its result (inline when already on the main loop). All
// positions and sizes are logical pixels, GTK's own unit; multiply by the scale factor for device
// pixels.
#include "framework/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::framework::windows {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The monitor a window is on (the one holding most of it).
struct MonitorInfo {
    Rect geometry;
    Rect work_area;  // geometry minus panels and docks
    int scale_factor = 1;
};

bool exists(std::string_view label);

// True when the application context defines a window with this label.
bool has_definition(std::string_view label);

// Builds the window again from its definition in the application context (page, size, flags).
// Fails when a window with that label already exists or the context has no such definition.
Status create(std::string_view label);

Status show(std::string_view label);
Status hide(std::string_view label);
Status focus(std::string_view label);  // raise and give focus
Result<bool> is_visible(std::string_view label);
Result<bool> is_focused(std::string_view label);
Result<bool> is_minimized(std::string_view label);
Result<bool> is_maximized(std::string_view label);
Result<bool> is_fullscreen(std::string_view label);
Status minimize(std::string_view label);
Status unminimize(std::string_view label);

// The smallest size the user can give the window; nullopt removes the limit.
Status set_min_size(std::string_view label, std::optional<Size> size);

Result<Point> outer_position(std::string_view label);  // top-left corner of the frame
Result<Point> inner_position(std::string_view label);  // top-left corner of the content
Result<Size> outer_size(std::string_view label);       // content plus frame
Result<Size> inner_size(std::string_view label);       // content only
Status set_position(std::string_view label, Point outer_top_left);
Status set_size(std::string_view label, Size inner);

Result<MonitorInfo> monitor(std::string_view label);
Result<int> scale_factor(std::string_view label);

Status set_skip_taskbar(std::string_view label, bool skip);

// Starts a window-manager move of the window under the pointer, as if its title bar were
// dragged with the primary button (used by the frameless widget). Once the move has begun the
// window manager holds the pointer and the page never sees the release, so `on_end` (when given)
// runs on the main loop once the primary button is up again. Without the button held no move
// starts (the window would stick to the pointer) and `on_end` runs at once.
Status start_drag(std::string_view label, std::function<void()> on_end = {});

// A part of a window's visible shape: a rectangle with rounded corners (radius 0: square;
// half the side: a circle). Logical pixels from the window's top-left corner.
struct ShapePart {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int radius = 0;
};

// The parts of a transparent window that carry content. Without a compositing manager the
// transparent pixels of such a window show black, so the window is then cut to these parts (for
// drawing and for the pointer); with one, the whole window stays. Empty: the whole window.
Status set_shape(std::string_view label, std::vector<ShapePart> parts);

// Opens the web inspector of the window's web view.
Status open_devtools(std::string_view label);

enum class EventKind {
    Resized,
    Moved,
    CloseRequested,
    FocusGained,
    FocusLost,
    ScaleFactorChanged,
    Destroyed,
};

struct Event {
    std::string label;
    EventKind kind;
    // Set by a listener of CloseRequested to keep the window open.
    bool prevent_close = false;
};

// Called on the main loop for every event of every window, in subscription order.
using Listener = std::function<void(Event&)>;
using SubscriptionId = std::uint64_t;

SubscriptionId subscribe(Listener listener);
void unsubscribe(SubscriptionId id);

}  // namespace kova::framework::windows
