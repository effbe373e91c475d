#include "framework/page_commands.hpp"

#include "framework/events.hpp"
#include "framework/menus.hpp"
#include "framework/page_events.hpp"
#include "framework/window_host.hpp"
#include "framework/windows.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>

namespace kova::framework::page_commands {
namespace {

struct Info {
    std::mutex mutex;
    AppInfo value;
};

Info& info() {
    static Info value;
    return value;
}

Result<std::string> text_arg(const Json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string())
        return error(std::string("missing or invalid `") + key + "`");
    return args[key].get<std::string>();
}

Result<std::int64_t> integer_arg(const Json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_number_integer())
        return error(std::string("missing or invalid `") + key + "`");
    return args[key].get<std::int64_t>();
}

// Event names: letters, digits, '-', '/', ':' and '_'.
Result<std::string> event_arg(const Json& args) {
    auto name = text_arg(args, "event");
    if (!name) return name;
    bool valid = !name->empty() && std::all_of(name->begin(), name->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
    if (!valid) return error("invalid event name");
    return name;
}

Json payload_arg(const Json& args) { return args.is_object() && args.contains("payload") ? args["payload"] : Json(); }

Json point(windows::Point p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json size(windows::Size s) { return Json{{"width", s.width}, {"height", s.height}}; }

template <class T, class F>
Result<Json> as_json(Result<T> result, F convert) {
    if (!result) return error(result.error());
    return Json(convert(*result));
}

template <class T>
Result<Json> as_json(Result<T> result) {
    return as_json(std::move(result), [](const T& v) { return v; });
}

Result<Json> window_flag(const std::string& window, gboolean (*getter)(GtkWindow*)) {
    GtkWindow* w = window_host::window_of(window);
    if (w == nullptr) return error("window " + window + " not found");
    return Json(bool(getter(w)));
}

// Toggling closes an open inspector; opening leaves it open (and brings it forward), so asking
// for the details of an error twice never hides them.
Result<Json> devtools(const std::string& window, bool toggle) {
    WebKitWebView* view = window_host::view_of(window);
    if (view == nullptr) return error("window " + window + " not found");
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
        return error("developer tools are not enabled for " + window);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (toggle && webkit_web_inspector_get_web_view(inspector) != nullptr)
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
    return Json();
}

Result<Json> new_menu(const Json& args, const std::string& window) {
    auto items = menus::parse_items(args);
    if (!items) return error(items.error());
    return Json(menus::create(*items, window));
}

Result<Json> popup_menu(const Json& args, const std::string& window) {
    auto menu = integer_arg(args, "menu");
    auto x = integer_arg(args, "x");
    auto y = integer_arg(args, "y");
    for (const auto* value : {&menu, &x, &y})
        if (!*value) return error(value->error());
    auto shown = menus::popup(*menu, int(*x), int(*y), window);
    if (!shown) return error(shown.error());
    return Json();
}

Json rect_json(const windows::Rect& r) { return Json{{"position", point({r.x, r.y})}, {"size", size({r.width, r.height})}}; }

Json monitor_json(const windows::MonitorInfo& m) {
    Json out = rect_json(m.geometry);
    out["workArea"] = rect_json(m.work_area);
    out["scaleFactor"] = m.scale_factor;
    return out;
}

Result<Json> set_position(const Json& args, const std::string& window) {
    auto x = integer_arg(args, "x");
    auto y = integer_arg(args, "y");
    for (const auto* value : {&x, &y})
        if (!*value) return error(value->error());
    auto moved = windows::set_position(window, {int(*x), int(*y)});
    if (!moved) return error(moved.error());
    return Json();
}

// {"parts": [{x, y, width, height, radius}, ...]}; an empty list gives the whole window back.
Result<Json> set_shape(const Json& args, const std::string& window) {
    if (!args.is_object() || !args.contains("parts") || !args["parts"].is_array()) return error("missing or invalid `parts`");
    std::vector<windows::ShapePart> parts;
    for (const Json& item : args["parts"]) {
        windows::ShapePart part;
        auto x = integer_arg(item, "x");
        auto y = integer_arg(item, "y");
        auto w = integer_arg(item, "width");
        auto h = integer_arg(item, "height");
        auto r = integer_arg(item, "radius");
        for (const auto* value : {&x, &y, &w, &h, &r})
            if (!*value) return error(value->error());
        constexpr std::int64_t kLimit = 1 << 14;
        if (*x < 0 || *y < 0 || *w < 0 || *h < 0 || *r < 0 || *x + *w > kLimit || *y + *h > kLimit)
            return error("shape part outside the window");
        parts.push_back({int(*x), int(*y), int(*w), int(*h), int(*r)});
    }
    auto shaped = windows::set_shape(window, std::move(parts));
    if (!shaped) return error(shaped.error());
    return Json();
}

using Command = std::function<Result<Json>(const Json& args, const std::string& window)>;

const std::map<std::string, Command, std::less<>>& commands() {
    static const std::map<std::string, Command, std::less<>> table{
        {"plugin:event|listen",
         [](const Json& args, const std::string& window) -> Result<Json> {
             auto event = event_arg(args);
             if (!event) return error(event.error());
             auto handler = integer_arg(args, "handler");
             if (!handler) return error(handler.error());
             page_events::listen(window, *event, *handler);
             return Json(*handler);
         }},
        {"plugin:event|unlisten",
         [](const Json& args, const std::string& window) -> Result<Json> {
             auto event = event_arg(args);
             if (!event) return error(event.error());
             auto id = integer_arg(args, "eventId");
             if (!id) return error(id.error());
             page_events::unlisten(window, *event, *id);
             return Json();
         }},
        {"plugin:event|emit",
         [](const Json& args, const std::string&) -> Result<Json> {
             auto event = event_arg(args);
             if (!event) return error(event.error());
             events::emit_all(*event, payload_arg(args));
             return Json();
         }},
        {"plugin:event|emit_to",
         [](const Json& args, const std::string&) -> Result<Json> {
             auto event = event_arg(args);
             if (!event) return error(event.error());
             auto target = text_arg(args, "target");
             if (!target) return error(target.error());
             events::emit_to(*target, *event, payload_arg(args));
             return Json();
         }},
        {"plugin:app|name",
         [](const Json&, const std::string&) -> Result<Json> {
             std::lock_guard lock(info().mutex);
             return Json(info().value.name);
         }},
        {"plugin:app|version",
         [](const Json&, const std::string&) -> Result<Json> {
             std::lock_guard lock(info().mutex);
             return Json(info().value.version);
         }},
        {"plugin:window|inner_position",
         [](const Json&, const std::string& w) { return as_json(windows::inner_position(w), point); }},
        {"plugin:window|outer_position",
         [](const Json&, const std::string& w) { return as_json(windows::outer_position(w), point); }},
        {"plugin:window|inner_size", [](const Json&, const std::string& w) { return as_json(windows::inner_size(w), size); }},
        {"plugin:window|outer_size", [](const Json&, const std::string& w) { return as_json(windows::outer_size(w), size); }},
        {"plugin:window|is_visible", [](const Json&, const std::string& w) { return as_json(windows::is_visible(w)); }},
        {"plugin:window|is_focused", [](const Json&, const std::string& w) { return as_json(windows::is_focused(w)); }},
        {"plugin:window|is_minimized", [](const Json&, const std::string& w) { return as_json(windows::is_minimized(w)); }},
        {"plugin:window|scale_factor", [](const Json&, const std::string& w) { return as_json(windows::scale_factor(w)); }},
        {"plugin:window|current_monitor",
         [](const Json&, const std::string& w) { return as_json(windows::monitor(w), monitor_json); }},
        {"plugin:window|set_position", [](const Json& args, const std::string& w) { return set_position(args, w); }},
        {"plugin:window|set_shape", [](const Json& args, const std::string& w) { return set_shape(args, w); }},
        {"plugin:window|is_maximized",
         [](const Json&, const std::string& w) { return window_flag(w, gtk_window_is_maximized); }},
        {"plugin:window|is_decorated",
         [](const Json&, const std::string& w) { return window_flag(w, gtk_window_get_decorated); }},
        {"plugin:window|is_resizable",
         [](const Json&, const std::string& w) { return window_flag(w, gtk_window_get_resizable); }},
        {"plugin:window|title",
         [](const Json&, const std::string& w) -> Result<Json> {
             GtkWindow* window = window_host::window_of(w);
             if (window == nullptr) return error("window " + w + " not found");
             const char* title = gtk_window_get_title(window);
             return Json(title ? title : "");
         }},
        // {"open": true} opens without toggling: what the page asks for when it wants the details.
        {"plugin:webview|internal_toggle_devtools",
         [](const Json& args, const std::string& w) {
             const bool open = args.is_object() && args.contains("open") && args.at("open") == true;
             return devtools(w, !open);
         }},
        {"plugin:menu|new", [](const Json& args, const std::string& w) { return new_menu(args, w); }},
        {"plugin:menu|popup", [](const Json& args, const std::string& w) { return popup_menu(args, w); }},
    };
    return table;
}

}  // namespace

void set_app_info(AppInfo value) {
    std::lock_guard lock(info().mutex);
    info().value = std::move(value);
}

std::optional<Result<Json>> run(std::string_view command, const Json& args, const std::string& window) {
    auto it = commands().find(command);
    if (it == commands().end()) return std::nullopt;
    return it->second(args, window);
}

}  // namespace kova::framework::page_commands
