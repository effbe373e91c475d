/*
 * Keeps a label-keyed registry of GTK windows, turns their signals into events for subscribers,
 * and carries out window operations for callers on any thread. create_window builds a window,
 * stores its Entry and only then connects the signal handlers, which find that Entry again through
 * the label attached to the widget; on_destroy removes it. The registry has no lock: window_host
 * functions and signal handlers touch it directly on the main loop, while the operations in
 * windows reach it through call_on_main_loop. The subscriber list is separate and guarded by a
 * mutex, so subscribing does not need the main loop.
 */
#include "framework/windows.hpp"

#include "framework/app.hpp"
#include "framework/main_call.hpp"
#include "framework/webview.hpp"
#include "framework/window_host.hpp"

#include <gdk/gdkx.h>
#undef Status  // Xlib's macro hides kova::Status

#include <algorithm>
#include <map>
#include <mutex>

namespace kova::framework {
namespace {

using windows::Rect;

// What the registry remembers about one live window. The pointers hold no reference of their own:
// they stay usable because on_destroy erases the entry when GTK destroys the window, so do not
// keep a copy of them beyond that.
struct Entry {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkOverlay* overlay = nullptr;
    Rect last{};  // last configure: inner origin and size
    // Compared in on_scale so that a notification without a real change sends no event.
    // create_window fills it in, so the starting scale is not reported as a change.
    int last_scale = 1;
    bool closable = true;
    std::vector<windows::ShapePart> shape;  // empty: the whole window
};

// The transparent comparator std::less<> lets entries be searched with a string_view or a C string
// without building a std::string first.
struct Registry {
    GtkApplication* app = nullptr;
    std::vector<WindowDefinition> definitions;
    std::map<std::string, Entry, std::less<>> entries;  // main loop only
};

// Constructed on first use, so it does not depend on the initialisation order of other static
// objects.
Registry& registry() {
    static Registry value;
    return value;
}

// Listeners are added and removed from any thread but called on the main loop, hence the mutex.
// Ids start at 1 and count up, so a removed id is not handed out again.
struct Subscribers {
    std::mutex mutex;
    windows::SubscriptionId next = 1;
    std::vector<std::pair<windows::SubscriptionId, windows::Listener>> list;
};

Subscribers& subscribers() {
    static Subscribers value;
    return value;
}

// Delivers one event to the listeners in subscription order. They all share a single Event object,
// so a later listener sees, and can still change, the prevent_close an earlier one set; the value
// left after the last listener is what the caller gets.
void notify(const std::string& label, windows::EventKind kind, bool* prevent_close = nullptr) {
    std::vector<windows::Listener> listeners;
    {
        auto& s = subscribers();
        std::lock_guard lock(s.mutex);
        // The list is copied under the lock and called without it, because std::mutex is not
        // recursive: a listener that subscribes or unsubscribes would otherwise deadlock. A
        // listener removed during delivery therefore still receives the event in progress.
        for (auto& [id, listener] : s.list) listeners.push_back(listener);
    }
    windows::Event event{label, kind};
    for (auto& listener : listeners) listener(event);
    if (prevent_close) *prevent_close = event.prevent_close;
}

// The returned text belongs to the widget and is freed with it. Handlers that need the label after
// calling listeners, or after the entry is gone, copy it into a std::string first.
const char* label_data(GtkWidget* widget) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "kova-label"));
}

// A window without an entry counts as closable, so a widget the registry no longer knows is not
// kept open by this check.
bool closable(GtkWidget* widget) {
    auto it = registry().entries.find(label_data(widget));
    return it == registry().entries.end() || it->second.closable;
}

// A window that may not be closed refuses every close request; the program is not asked.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
    if (!closable(widget)) return TRUE;
    bool prevent = false;
    notify(label_data(widget), windows::EventKind::CloseRequested, &prevent);
    // TRUE stops GTK's default handling and the window stays; FALSE lets GTK destroy it, which
    // then leads to on_destroy.
    return prevent ? TRUE : FALSE;
}

// GTK sends one configure event for moves and resizes alike, so the handler compares it with the
// stored rectangle to tell them apart. Going from 800x600 to 900x600 at the same origin gives only
// Resized; dragging the left edge changes both and gives Resized, then Moved. The stored rectangle
// starts as zeros, so the first configure normally reports a resize.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer) {
    std::string label = label_data(widget);
    auto it = registry().entries.find(label);
    if (it == registry().entries.end()) return FALSE;
    Rect now{event->x, event->y, event->width, event->height};
    // The new rectangle is stored before any listener runs, and the entry is not touched
    // afterwards: a listener may destroy the window, which erases the entry and invalidates the
    // iterator.
    Rect before = std::exchange(it->second.last, now);
    if (now.width != before.width || now.height != before.height) notify(label, windows::EventKind::Resized);
    if (now.x != before.x || now.y != before.y) notify(label, windows::EventKind::Moved);
    return FALSE;
}

// Linux has no application menu bar with Quit, Close Window, Minimize and Enter Full Screen; the
// windows answer the same keys instead, before the page sees them: Ctrl+Q quits, Ctrl+W closes
// the window as its close button does (a window that may not be closed ignores it),
// Ctrl+M minimises, F11 toggles full screen.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    // The mask drops Caps Lock and Num Lock, and the lower-casing makes Q and q the same key, so
    // the shortcuts work with either lock on. Shift stays in the mask, so Ctrl+Shift+Q is not
    // taken for Ctrl+Q and goes on to the page.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    GtkWindow* window = GTK_WINDOW(widget);
    if (modifiers == 0 && key == GDK_KEY_F11) {
        GdkWindow* gdk = gtk_widget_get_window(widget);
        // The present state is read from the GdkWindow rather than kept in a flag, so it is also
        // right when the window manager changed it. A window not yet realized has no GdkWindow and
        // is treated as not full screen.
        if (gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
            gtk_window_unfullscreen(window);
        else
            gtk_window_fullscreen(window);
        return TRUE;
    }
    if (modifiers != GDK_CONTROL_MASK) return FALSE;
    switch (key) {
        case GDK_KEY_q:
            app::exit(0);
            return TRUE;
        case GDK_KEY_w:
            if (!closable(widget)) return TRUE;
            // This sends the window a delete event, so on_delete still asks the listeners and
            // CloseRequested can prevent the close.
            gtk_window_close(window);
            return TRUE;
        case GDK_KEY_m:
            gtk_window_iconify(window);
            return TRUE;
        default:
            return FALSE;
    }
}

// FALSE lets GTK's own focus handling run after the listeners; the same holds for on_focus_out.
gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer) {
    notify(label_data(widget), windows::EventKind::FocusGained);
    return FALSE;
}

gboolean on_focus_out(GtkWidget* widget, GdkEvent*, gpointer) {
    notify(label_data(widget), windows::EventKind::FocusLost);
    return FALSE;
}

void on_scale(GtkWidget* widget, GParamSpec*, gpointer) {
    std::string label = label_data(widget);
    auto it = registry().entries.find(label);
    if (it == registry().entries.end()) return;
    int scale = gtk_widget_get_scale_factor(widget);
    if (std::exchange(it->second.last_scale, scale) != scale) notify(label, windows::EventKind::ScaleFactorChanged);
}

// The entry goes before the listeners are told, so a listener of Destroyed already finds the label
// free and may create the window again under it. The label is copied first because it is needed
// after the erase.
void on_destroy(GtkWidget* widget, gpointer) {
    std::string label = label_data(widget);
    registry().entries.erase(label);
    notify(label, windows::EventKind::Destroyed);
}

// Without a size, the hint mask is 0, which tells GTK that no geometry hint applies and so lifts
// an earlier limit.
void apply_min_size(GtkWindow* window, std::optional<windows::Size> size) {
    GdkGeometry hints{};
    if (size) {
        hints.min_width = size->width;
        hints.min_height = size->height;
    }
    gtk_window_set_geometry_hints(window, nullptr, &hints, size ? GDK_HINT_MIN_SIZE : GdkWindowHints(0));
}

// Must run before the window is realized, because the visual is fixed when its GdkWindow is
// created. Where the screen offers no RGBA visual the window keeps its default one. Being
// app-paintable keeps GTK from drawing the theme background behind the page.
void make_transparent(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
}

// Adds one part to the path, clockwise from the top right corner; cairo joins the four arcs with
// the straight edges. Width and height must be positive, or the clamp's upper bound could fall
// below its lower one; shape_region checks this.
void add_rounded_rect(cairo_t* cr, const windows::ShapePart& p) {
    // The radius is limited to half the shorter side: a 40x20 part with radius 50 gets 10, which
    // makes a pill.
    const double r = std::clamp(p.radius, 0, std::min(p.width, p.height) / 2);
    const double x = p.x, y = p.y, w = p.width, h = p.height;
    // Starts without a current point; otherwise cairo would draw a line from the previous part to
    // this one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

// The shape as a region: the parts drawn into a one-bit mask.
cairo_region_t* shape_region(const std::vector<windows::ShapePart>& parts) {
    // The mask reaches from the window's origin to the furthest right and bottom edge: parts at x
    // 10 with width 100 and at x 50 with width 200 need 250 columns. Starting at 1 keeps the
    // surface from being empty, and whatever lies at negative coordinates falls outside it.
    int width = 1, height = 1;
    for (const auto& p : parts) {
        width = std::max(width, p.x + p.width);
        height = std::max(height, p.y + p.height);
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
    cairo_t* cr = cairo_create(mask);
    for (const auto& p : parts)
        if (p.width > 0 && p.height > 0) add_rounded_rect(cr, p);
    // One fill covers all parts. They run in the same direction, so under cairo's default winding
    // rule overlapping parts merge instead of cutting holes into each other.
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    cairo_surface_destroy(mask);
    return region;
}

// Cuts the window only when there are parts and no compositor. In the other cases the region is
// null, which removes an earlier cut, so the same call serves for setting, clearing and switching.
void apply_shape(GtkWidget* widget, const std::vector<windows::ShapePart>& parts) {
    const bool cut = !parts.empty() && !gdk_screen_is_composited(gtk_widget_get_screen(widget));
    cairo_region_t* region = cut ? shape_region(parts) : nullptr;
    gtk_widget_shape_combine_region(widget, region);
    // The input shape follows the drawn one, so clicks outside the parts go to whatever lies
    // beneath the window.
    gtk_widget_input_shape_combine_region(widget, region);
    if (region) cairo_region_destroy(region);
}

// Applies the stored shapes again when a compositor starts or stops; this is why set_shape keeps
// the parts in the entry.
void on_composited_changed(GdkScreen*, gpointer) {
    for (auto& [label, entry] : registry().entries) apply_shape(GTK_WIDGET(entry.window), entry.shape);
}

void watch_compositing(GtkWidget* window) {
    static bool watching = false;
    // The exchange returns the old value, so only the first call connects. One handler is enough
    // because it walks over every entry.
    if (std::exchange(watching, true)) return;
    g_signal_connect(gtk_widget_get_screen(window), "composited-changed", G_CALLBACK(on_composited_changed), nullptr);
}

// Asks the device for its present state instead of relying on events, since those do not reach the
// window while the window manager holds the pointer.
bool primary_button_down(GdkDevice* pointer) {
    GdkModifierType mask{};
    gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

// The window manager's move ends with the release of the primary button, which only the pointer
// state still shows.
struct DragWatch {
    GdkDevice* pointer;
    std::function<void()> on_end;
};

constexpr guint kDragPollMs = 30;

// Runs every kDragPollMs until the button is released, so on_end follows the release by about 30
// ms at most when the main loop is idle. The callback is moved out and the watch deleted before it
// is called, so nothing here depends on the watch while foreign code runs.
gboolean poll_drag(gpointer data) {
    auto* watch = static_cast<DragWatch*>(data);
    if (primary_button_down(watch->pointer)) return G_SOURCE_CONTINUE;
    auto on_end = std::move(watch->on_end);
    delete watch;
    if (on_end) on_end();
    return G_SOURCE_REMOVE;
}

Error no_window(std::string_view label) { return error("window " + std::string(label) + " not found"); }

// Runs `fn(window)` on the main loop for the window with this label.
template <class T, class F>
Result<T> with_window(std::string_view label, F fn) {
    // The lambda owns a copy of the label, since the string_view belongs to the caller. The lookup
    // happens inside it, on the main loop, so the window cannot be destroyed between being found
    // and being used by `fn`.
    return call_on_main_loop([label = std::string(label), fn]() -> Result<T> {
        GtkWindow* window = window_host::window_of(label);
        if (window == nullptr) return no_window(label);
        return fn(window);
    });
}

// For operations that return nothing: success is reported as a Unit, and the only error is the
// missing window from with_window.
template <class F>
Status with_window_status(std::string_view label, F fn) {
    return with_window<Unit>(label, [fn](GtkWindow* window) -> Result<Unit> {
        fn(window);
        return Unit{};
    });
}

// Window managers compare the time of a focus or move request with the user's last action and may
// ignore one that carries none. On X11 the server is asked for its current time; on other
// backends, or before the window is realized, GDK_CURRENT_TIME has to do.
guint32 server_time(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) return gdk_x11_get_server_time(gdk);
    return GDK_CURRENT_TIME;
}

// A hidden or unrealized window has no frame to measure, so GTK's own position and content size
// stand in and the result leaves out the decorations.
windows::Rect frame_of(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window))) {
        windows::Rect r;
        gtk_window_get_position(window, &r.x, &r.y);
        gtk_window_get_size(window, &r.width, &r.height);
        return r;
    }
    GdkRectangle rect;
    gdk_window_get_frame_extents(gdk, &rect);
    return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace

namespace window_host {

void set_application(GtkApplication* app) { registry().app = app; }
void set_definitions(std::vector<WindowDefinition> definitions) { registry().definitions = std::move(definitions); }
const std::vector<WindowDefinition>& definitions() { return registry().definitions; }

// Everything up to the final show happens while the window is hidden, so it appears with its size,
// position and flags already set. Without an application set, a plain toplevel is created that is
// not tied to a GtkApplication.
Status create_window(const WindowDefinition& def) {
    auto& reg = registry();
    if (reg.entries.count(def.label)) return error("window " + def.label + " already exists");
    GtkWidget* widget = reg.app ? gtk_application_window_new(reg.app) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    // GTK keeps its own copy of the label and frees it with the widget. It must be in place before
    // the handlers are connected, since they read it without a null check.
    g_object_set_data_full(G_OBJECT(widget), "kova-label", g_strdup(def.label.c_str()), g_free);
    gtk_window_set_title(window, def.title.c_str());
    gtk_window_set_default_size(window, def.width, def.height);
    gtk_window_set_resizable(window, def.resizable);
    gtk_window_set_decorated(window, def.decorations);
    gtk_window_set_deletable(window, def.closable);
    gtk_window_set_keep_above(window, def.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, def.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, def.skip_taskbar);
    gtk_window_set_accept_focus(window, def.focus);
    // A limit given for one side only leaves the other at 0: a min_width of 400 alone becomes
    // 400x0. The position below works the same way, so x 100 alone moves the window to (100, 0).
    if (def.min_width || def.min_height)
        apply_min_size(window, windows::Size{def.min_width.value_or(0), def.min_height.value_or(0)});
    if (def.x || def.y) gtk_window_move(window, def.x.value_or(0), def.y.value_or(0));
    if (def.transparent) {
        make_transparent(widget);
        watch_compositing(widget);
    }

    WebKitWebView* view = webview::create(def);
    // GTK sizes a window that is not resizable by what its content requests and not by the default
    // size, so the view has to request the size itself.
    if (!def.resizable) gtk_widget_set_size_request(GTK_WIDGET(view), def.width, def.height);
    GtkWidget* overlay = def.child_webviews ? gtk_overlay_new() : nullptr;
    if (overlay) {
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
        gtk_container_add(GTK_CONTAINER(window), overlay);
        gtk_widget_show(overlay);
    } else {
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    }
    gtk_widget_show(GTK_WIDGET(view));

    Entry entry;
    entry.window = window;
    entry.view = view;
    entry.overlay = overlay ? GTK_OVERLAY(overlay) : nullptr;
    entry.last_scale = gtk_widget_get_scale_factor(widget);
    entry.closable = def.closable;
    // Stored before the signals are connected and the window is shown, because showing it sends
    // configure and focus events whose handlers look the entry up.
    reg.entries[def.label] = entry;

    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), nullptr);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), nullptr);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), nullptr);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), nullptr);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale), nullptr);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), nullptr);
    if (def.visible) gtk_widget_show(widget);
    return ok_status();
}

GtkWindow* window_of(std::string_view label) {
    auto it = registry().entries.find(label);
    return it == registry().entries.end() ? nullptr : it->second.window;
}

WebKitWebView* view_of(std::string_view label) {
    auto it = registry().entries.find(label);
    return it == registry().entries.end() ? nullptr : it->second.view;
}

GtkOverlay* overlay_of(std::string_view label) {
    auto it = registry().entries.find(label);
    return it == registry().entries.end() ? nullptr : it->second.overlay;
}

// Searches the entries one by one and knows only each window's main view; for another view, such
// as a child webview, it returns nullopt.
std::optional<std::string> label_of(WebKitWebView* view) {
    for (auto& [label, entry] : registry().entries)
        if (entry.view == view) return label;
    return std::nullopt;
}

std::vector<std::pair<std::string, WebKitWebView*>> all_views() {
    std::vector<std::pair<std::string, WebKitWebView*>> out;
    for (auto& [label, entry] : registry().entries) out.emplace_back(label, entry.view);
    return out;
}

}  // namespace window_host

namespace windows {

bool exists(std::string_view label) {
    return call_on_main_loop([label = std::string(label)] { return window_host::window_of(label) != nullptr; });
}

bool has_definition(std::string_view label) {
    return call_on_main_loop([label = std::string(label)] {
        const auto& defs = window_host::definitions();
        return std::any_of(defs.begin(), defs.end(), [&](const WindowDefinition& def) { return def.label == label; });
    });
}

// An unknown label is reported here, a label already in use by create_window. The definition is
// passed by reference into the registry's list, which is sound because both run on the main loop.
Status create(std::string_view label) {
    return call_on_main_loop([label = std::string(label)]() -> Status {
        for (const auto& def : window_host::definitions())
            if (def.label == label) return window_host::create_window(def);
        return error("no window definition for " + label);
    });
}

Status show(std::string_view label) {
    return with_window_status(label, [](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

// A window mapped again is placed by the window manager as if it were new (openbox puts it where its
// placement rule says). Asking for the position it had, while it is hidden, brings it back in place;
// a move made later while it is still hidden (fitting it to the screen) takes precedence.
Status hide(std::string_view label) {
    return with_window_status(label, [](GtkWindow* w) {
        const bool shown = gtk_widget_get_visible(GTK_WIDGET(w));
        gint x = 0;
        gint y = 0;
        // Only a shown window is read and moved back. Hiding one that is already hidden must not
        // override a position requested for it in the meantime.
        if (shown) gtk_window_get_position(w, &x, &y);
        gtk_widget_hide(GTK_WIDGET(w));
        if (shown) gtk_window_move(w, x, y);
    });
}

Status focus(std::string_view label) {
    return with_window_status(label, [](GtkWindow* w) { gtk_window_present_with_time(w, server_time(w)); });
}

Result<bool> is_visible(std::string_view label) {
    return with_window<bool>(label, [](GtkWindow* w) { return bool(gtk_widget_get_visible(GTK_WIDGET(w))); });
}

Result<bool> is_focused(std::string_view label) {
    return with_window<bool>(label, [](GtkWindow* w) { return bool(gtk_window_is_active(w)); });
}

Result<bool> is_minimized(std::string_view label) {
    return with_window<bool>(label, [](GtkWindow* w) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
}

// State flags live on the GdkWindow, so a window not yet realized reports false for every flag
// instead of an error.
static Result<bool> has_state(std::string_view label, GdkWindowState flag) {
    return with_window<bool>(label, [flag](GtkWindow* w) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        return gdk != nullptr && (gdk_window_get_state(gdk) & flag) != 0;
    });
}

Result<bool> is_maximized(std::string_view label) { return has_state(label, GDK_WINDOW_STATE_MAXIMIZED); }
Result<bool> is_fullscreen(std::string_view label) { return has_state(label, GDK_WINDOW_STATE_FULLSCREEN); }

Status minimize(std::string_view label) { return with_window_status(label, gtk_window_iconify); }
Status unminimize(std::string_view label) { return with_window_status(label, gtk_window_deiconify); }

Status set_min_size(std::string_view label, std::optional<Size> size) {
    return with_window_status(label, [size](GtkWindow* w) { apply_min_size(w, size); });
}

Result<Point> outer_position(std::string_view label) {
    return with_window<Point>(label, [](GtkWindow* w) {
        Rect r = frame_of(w);
        return Point{r.x, r.y};
    });
}

Result<Point> inner_position(std::string_view label) {
    return with_window<Point>(label, [](GtkWindow* w) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        Point p;
        // The origin of the GdkWindow is the content's corner on the screen, inside the frame. A
        // hidden window falls back to GTK's position, as in frame_of, so inner and outer position
        // are then equal.
        if (gdk != nullptr && gtk_widget_get_visible(GTK_WIDGET(w)))
            gdk_window_get_origin(gdk, &p.x, &p.y);
        else
            gtk_window_get_position(w, &p.x, &p.y);
        return p;
    });
}

Result<Size> outer_size(std::string_view label) {
    return with_window<Size>(label, [](GtkWindow* w) {
        Rect r = frame_of(w);
        return Size{r.width, r.height};
    });
}

Result<Size> inner_size(std::string_view label) {
    return with_window<Size>(label, [](GtkWindow* w) {
        Size s;
        gtk_window_get_size(w, &s.width, &s.height);
        return s;
    });
}

// GTK places the frame's corner here, which pairs with outer_position. Feeding back inner_position
// would shift a decorated window by the thickness of its frame.
Status set_position(std::string_view label, Point p) {
    return with_window_status(label, [p](GtkWindow* w) { gtk_window_move(w, p.x, p.y); });
}

Status set_size(std::string_view label, Size s) {
    return with_window_status(label, [s](GtkWindow* w) {
        // As in create_window, a window that is not resizable follows its child's size request, so
        // a resize alone would have no effect.
        if (!gtk_window_get_resizable(w)) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
            if (child) gtk_widget_set_size_request(child, s.width, s.height);
        }
        // GTK requires at least one pixel on each side, so a size of 0 becomes 1.
        gtk_window_resize(w, std::max(1, s.width), std::max(1, s.height));
    });
}

Result<MonitorInfo> monitor(std::string_view label) {
    return with_window<MonitorInfo>(label, [](GtkWindow* w) -> Result<MonitorInfo> {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        // Before the window is realized there is nothing to locate, so the primary monitor is
        // used. If that gives none, the first monitor is tried, and only a display without
        // monitors is an error.
        GdkMonitor* mon = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
        if (mon == nullptr) mon = gdk_display_get_monitor(display, 0);
        if (mon == nullptr) return error("no monitor");
        MonitorInfo info;
        GdkRectangle g, a;
        gdk_monitor_get_geometry(mon, &g);
        gdk_monitor_get_workarea(mon, &a);
        info.geometry = {g.x, g.y, g.width, g.height};
        info.work_area = {a.x, a.y, a.width, a.height};
        info.scale_factor = gdk_monitor_get_scale_factor(mon);
        return info;
    });
}

Result<int> scale_factor(std::string_view label) {
    return with_window<int>(label, [](GtkWindow* w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w)); });
}

Status set_skip_taskbar(std::string_view label, bool skip) {
    return with_window_status(label, [skip](GtkWindow* w) {
        // Taskbar and pager are switched together, as in create_window.
        gtk_window_set_skip_taskbar_hint(w, skip);
        gtk_window_set_skip_pager_hint(w, skip);
    });
}

Status start_drag(std::string_view label, std::function<void()> on_end) {
    return with_window_status(label, [on_end = std::move(on_end)](GtkWindow* w) {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        // The button may already be up by the time a call from another thread reaches the main
        // loop, so it is checked here and not by the caller.
        if (!primary_button_down(pointer)) {
            if (on_end) on_end();
            return;
        }
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        guint32 time = gtk_get_current_event_time();
        // A call that does not come from a GTK event handler has no current event and gets time 0;
        // the server's time is used then.
        gtk_window_begin_move_drag(w, 1, x, y, time ? time : server_time(w));
        g_timeout_add(kDragPollMs, poll_drag, new DragWatch{pointer, on_end});
    });
}

Status set_shape(std::string_view label, std::vector<ShapePart> parts) {
    return call_on_main_loop([label = std::string(label), parts = std::move(parts)]() -> Status {
        auto it = registry().entries.find(label);
        if (it == registry().entries.end()) return no_window(label);
        // Kept even when a compositor is running and nothing is cut now, so that
        // on_composited_changed can apply it later.
        it->second.shape = parts;
        apply_shape(GTK_WIDGET(it->second.window), parts);
        return ok_status();
    });
}

Status open_devtools(std::string_view label) {
    return call_on_main_loop([label = std::string(label)]() -> Status {
        WebKitWebView* view = window_host::view_of(label);
        if (view == nullptr) return no_window(label);
        webkit_web_inspector_show(webkit_web_view_get_inspector(view));
        return ok_status();
    });
}

SubscriptionId subscribe(Listener listener) {
    auto& s = subscribers();
    std::lock_guard lock(s.mutex);
    SubscriptionId id = s.next++;
    s.list.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id, or one already removed, changes nothing.
void unsubscribe(SubscriptionId id) {
    auto& s = subscribers();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.list, [id](const auto& item) { return item.first == id; });
}

}  // namespace windows
}  // namespace kova::framework
