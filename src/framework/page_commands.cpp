/*
 * Serves the built-in "plugin:" commands. A name is looked up in one table, and its entry gets the
 * JSON arguments and the label of the calling window; it checks what it needs, calls the module
 * that does the work and turns the outcome into JSON, null when there is nothing to tell. The file
 * dialog answers later through a callback, so it is not in the table and run_deferred has to be
 * tried before run. Application info is kept here behind a mutex, while windows, child views,
 * menus, listeners and file grants belong to the modules called.
 */
#include "framework/page_commands.hpp"

#include "framework/child_webviews.hpp"
#include "framework/events.hpp"
#include "framework/file_grants.hpp"
#include "framework/menus.hpp"
#include "framework/page_events.hpp"
#include "framework/window_host.hpp"
#include "framework/windows.hpp"
#include "logging/logging.hpp"
#include "platform/file_dialog.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>

namespace kova::framework::page_commands {
namespace {

constexpr std::string_view kLogTarget = "app_lib::framework::page_commands";

// Written by set_app_info and read by the name and version commands, in each case under the mutex,
// so a reader cannot meet a half-assigned string.
struct Info {
    std::mutex mutex;
    AppInfo value;
};

Info& info() {
    static Info value;
    return value;
}

Result<std::string> text_arg(const Json& args, const char* key) {
    // The order matters: `args[key]` is reached only for an object that has the key, because
    // reading a missing key from a const Json is not allowed.
    if (!args.is_object() || !args.contains(key) || !args[key].is_string())
        return error(std::string("missing or invalid `") + key + "`");
    return args[key].get<std::string>();
}

Result<std::int64_t> integer_arg(const Json& args, const char* key) {
    // The JSON type has to be an integer: 3 passes, while 3.0 and "3" are refused rather than
    // converted.
    if (!args.is_object() || !args.contains(key) || !args[key].is_number_integer())
        return error(std::string("missing or invalid `") + key + "`");
    return args[key].get<std::int64_t>();
}

// Event names: letters, digits, '-', '/', ':' and '_'.
Result<std::string> event_arg(const Json& args) {
    auto name = text_arg(args, "event");
    if (!name) return name;
    // all_of is true for an empty range, so the empty name is refused on its own. The characters
    // are taken as unsigned because isalnum is undefined for negative values.
    bool valid = !name->empty() && std::all_of(name->begin(), name->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
    if (!valid) return error("invalid event name");
    return name;
}

// An event a page sends: any name but the bridge event, which carries the label only the shell may stamp.
Result<std::string> sent_event_arg(const Json& args) {
    // Emitting commands read their event name through here; listen and unlisten use event_arg
    // directly, so a page can subscribe to the bridge event though it cannot send it.
    auto name = event_arg(args);
    if (name && child_webviews::is_bridge_event(*name)) return error("event " + *name + " is sent by the shell only");
    return name;
}

// A missing payload is no error: the event goes out with null.
Json payload_arg(const Json& args) { return args.is_object() && args.contains("payload") ? args["payload"] : Json(); }

Json point(windows::Point p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json size(windows::Size s) { return Json{{"width", s.width}, {"height", s.height}}; }

// Turns a typed result into a JSON one: an error keeps its text, and a value goes through
// `convert`, for example `point` for a window position.
template <class T, class F>
Result<Json> as_json(Result<T> result, F convert) {
    if (!result) return error(result.error());
    return Json(convert(*result));
}

// For values that the JSON library takes as they are, with no conversion of their own.
template <class T>
Result<Json> as_json(Result<T> result) {
    return as_json(std::move(result), [](const T& v) { return v; });
}

// The getter is a plain GTK function, so the flag commands differ only in which one they pass.
// gboolean is an integer, and the cast makes the answer true or false instead of 1 or 0.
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
    // The setting belongs to the view, so it is asked for the calling window and not for the
    // program as a whole.
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
        return error("developer tools are not enabled for " + window);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a web view of its own only while it is open, which makes a non-null one
    // the sign that toggling has to close it.
    if (toggle && webkit_web_inspector_get_web_view(inspector) != nullptr)
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
    return Json();
}

// The calling window becomes the menu's owner, so menus::forget_window for that label removes the
// menu again.
Result<Json> new_menu(const Json& args, const std::string& window) {
    auto items = menus::parse_items(args);
    if (!items) return error(items.error());
    return Json(menus::create(*items, window));
}

Result<Json> popup_menu(const Json& args, const std::string& window) {
    auto menu = integer_arg(args, "menu");
    auto x = integer_arg(args, "x");
    auto y = integer_arg(args, "y");
    // All three are read before the first error is picked, in this order: a call with neither
    // `menu` nor `x` is told about `menu`.
    for (const auto* value : {&menu, &x, &y})
        if (!*value) return error(value->error());
    auto shown = menus::popup(*menu, int(*x), int(*y), window);
    if (!shown) return error(shown.error());
    return Json();
}

// {options: {title, multiple, directory, defaultPath, filters: [{name, extensions}]}}; keys the
// page leaves out keep their defaults.
Result<platform::file_dialog::Options> dialog_options(const Json& args) {
    platform::file_dialog::Options options;
    // `given` is a reference, so the fallback has to be a named object that lives as long as it
    // does.
    const Json empty = Json::object();
    const Json& given = args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : empty;
    // The lambdas treat a value of the wrong type like a missing one: {"multiple": "yes"} keeps
    // the default and raises no error.
    auto text = [&](const char* key, std::string& into) {
        if (given.contains(key) && given[key].is_string()) into = given[key].get<std::string>();
    };
    auto flag = [&](const char* key, bool& into) {
        if (given.contains(key) && given[key].is_boolean()) into = given[key].get<bool>();
    };
    text("title", options.title);
    text("defaultPath", options.default_path);
    flag("multiple", options.multiple);
    flag("directory", options.directory);
    // Filters are stricter than the other options. Null counts as left out, but anything else that
    // is not an array, or an entry without a text name and an extension array, refuses the whole
    // call.
    if (given.contains("filters") && !given["filters"].is_null()) {
        if (!given["filters"].is_array()) return error("invalid `filters`");
        for (const auto& filter : given["filters"]) {
            if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
                !filter.contains("extensions") || !filter["extensions"].is_array())
                return error("invalid `filters`");
            platform::file_dialog::Filter f{filter["name"].get<std::string>(), {}};
            // An extension that is not text is skipped and the filter is kept: ["png", 3] gives
            // just "png".
            for (const auto& extension : filter["extensions"])
                if (extension.is_string()) f.extensions.push_back(extension.get<std::string>());
            options.filters.push_back(std::move(f));
        }
    }
    return options;
}

// With {"grant": true} the page may read what the user chose: each choice is lent to it as it is
// chosen (file_grants), and answered with the address of its bytes instead of its path.
Result<Json> chosen(const std::vector<std::string>& paths, const std::string& window, bool grant) {
    Json out = Json::array();
    for (const auto& path : paths) {
        if (!grant) {
            out.push_back(path);
            continue;
        }
        // A choice that cannot be lent ends the loop, and its error is the answer in place of the
        // list.
        auto lent = file_grants::lend(window, path);
        if (!lent) return error(lent.error());
        out.push_back(std::move(*lent));
    }
    return out;
}

// The chosen path, the list of them when several may be chosen, or null when cancelled.
void open_dialog(const Json& args, const std::string& window, std::function<void(Result<Json>)> answer) {
    auto options = dialog_options(args);
    // Bad options are answered at once, before any dialog opens; otherwise the callback below
    // gives the answer.
    if (!options) return answer(error(options.error()));
    const bool multiple = options->multiple;
    const Json& given = args.is_object() && args.contains("options") ? args["options"] : Json::object();
    // Compared as JSON, so the literal true is needed: 1 and "true" do not ask for a grant.
    const bool grant = given.is_object() && given.contains("grant") && given["grant"] == true;
    // The callback owns copies of all it uses, because `args` and `window` refer to the caller's
    // data and may be gone by the time the user has chosen.
    platform::file_dialog::open(window_host::window_of(window), *options,
                                [multiple, grant, window, answer = std::move(answer)](std::vector<std::string> paths) {
                                    if (paths.empty()) return answer(Json(nullptr));
                                    auto out = chosen(paths, window, grant);
                                    if (!out) return answer(error(out.error()));
                                    // front() relies on the empty list having been answered above:
                                    // with at least one path and no error, `out` has at least one
                                    // element.
                                    answer(multiple ? std::move(*out) : std::move(out->front()));
                                });
}

Json rect_json(const windows::Rect& r) { return Json{{"position", point({r.x, r.y})}, {"size", size({r.width, r.height})}}; }

// The monitor's own position and size lie at the top level, and the work area repeats the same
// shape one level down.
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
    // Collected in full before the window is touched, so a bad part in the middle of the list
    // leaves the current shape as it was.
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
        // The bound is fixed and not taken from the window: 1 << 14 is 16384, so a part at x 16000
        // may be 384 wide but not 385. Negative values are refused for the radius as well.
        if (*x < 0 || *y < 0 || *w < 0 || *h < 0 || *r < 0 || *x + *w > kLimit || *y + *h > kLimit)
            return error("shape part outside the window");
        parts.push_back({int(*x), int(*y), int(*w), int(*h), int(*r)});
    }
    auto shaped = windows::set_shape(window, std::move(parts));
    if (!shaped) return error(shaped.error());
    return Json();
}

using Command = std::function<Result<Json>(const Json& args, const std::string& window)>;

// A command that succeeds with no value to give answers null, which the page can tell from an
// error.
Result<Json> as_null(const Status& status) {
    if (!status) return error(status.error());
    return Json();
}

// Child webviews of the calling window, named by `label`.
template <class F>
Result<Json> on_child(const Json& args, F fn) {
    // The label is read here before `fn` runs, so the commands built on this share one check and
    // one error text for it.
    auto label = child_webview_args::label(args);
    if (!label) return error(label.error());
    return fn(*label);
}

// A command on a child webview of the caller.
Command child_command(Status (*act)(const std::string& window, const std::string& label)) {
    // The window comes from the call and just the label from the arguments, so a page cannot name
    // another window here. `act` is a plain function pointer, copied into the command that the
    // table keeps.
    return [act](const Json& args, const std::string& w) {
        return on_child(args, [&](const std::string& label) { return as_null(act(w, label)); });
    };
}

// A command that sets something of a child webview of the caller from the arguments.
template <class T>
Command child_setter(Result<T> (*parse)(const Json&), Status (*set)(const std::string&, const std::string&, T)) {
    // T is deduced from both functions, so a parser and a setter that do not fit together fail to
    // compile. The label is read first, and its error is the one reported when both arguments are
    // bad.
    return [parse, set](const Json& args, const std::string& w) {
        // The return type is spelled out because the branches return different types, an error and
        // a Result<Json>.
        return on_child(args, [&](const std::string& label) -> Result<Json> {
            auto value = parse(args);
            if (!value) return error(value.error());
            return as_null(set(w, label, *value));
        });
    };
}

Result<Json> create_webview(const Json& args, const std::string& window) {
    // Label, address and box are all read before anything is created, and the first that fails
    // gives the error.
    auto label = child_webview_args::label(args);
    if (!label) return error(label.error());
    auto url = child_webview_args::url(args);
    if (!url) return error(url.error());
    auto bounds = child_webview_args::bounds(args);
    if (!bounds) return error(bounds.error());
    // Focus is on unless the page sends the literal false; a missing key, null and 0 all leave it
    // on.
    const bool focus = !args.contains("focus") || args["focus"] != false;
    return as_null(child_webviews::create(window, *label, *url, *bounds, focus));
}

Result<Json> child_placement(const Json& args, const std::string& window, bool position) {
    return on_child(args, [&](const std::string& label) -> Result<Json> {
        auto placed = child_webviews::placement(window, label);
        if (!placed) return error(placed.error());
        const auto& b = placed->bounds;
        // `position` picks which half of the box is answered; `visible` goes along with either
        // half.
        Json out = position ? Json{{"x", b.x}, {"y", b.y}} : Json{{"width", b.width}, {"height", b.height}};
        out["visible"] = placed->visible;
        return out;
    });
}

// Sent to a child webview of the caller when it names one, else to the window of that label.
Result<Json> emit_to(const Json& args, const std::string& window) {
    auto event = sent_event_arg(args);
    if (!event) return error(event.error());
    auto target = text_arg(args, "target");
    if (!target) return error(target.error());
    // Asked first, so a label that names a child of the caller goes to that child even if a window
    // has the same label. Delivery to a child can fail and says so.
    if (child_webviews::owns(window, *target)) return as_null(child_webviews::deliver(window, *target, *event, payload_arg(args)));
    // No outcome is passed back from this path: the page gets null once the event has been handed
    // over.
    events::emit_to(*target, *event, payload_arg(args));
    return Json();
}


// Built on the first call and not changed afterwards, so lookups take no lock. std::less<> lets
// find compare a string_view directly, without building a string for each call.
const std::map<std::string, Command, std::less<>>& commands() {
    static const std::map<std::string, Command, std::less<>> table{
        {"plugin:event|listen",
         [](const Json& args, const std::string& window) -> Result<Json> {
             auto event = event_arg(args);
             if (!event) return error(event.error());
             auto handler = integer_arg(args, "handler");
             if (!handler) return error(handler.error());
             page_events::listen(window, *event, *handler);
             // The page's own handler number serves as the listener's id: it is returned here and
             // expected again as `eventId` by unlisten.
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
             auto event = sent_event_arg(args);
             if (!event) return error(event.error());
             events::emit_all(*event, payload_arg(args));
             return Json();
         }},
        {"plugin:event|emit_to", emit_to},
        {"plugin:app|name",
         [](const Json&, const std::string&) -> Result<Json> {
             // The guard outlives the return expression, so the name is copied into the answer
             // while the mutex is still held.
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
             // GTK gives null for a window without a title, and a Json string cannot be made from
             // a null pointer; the page gets an empty text instead.
             return Json(title ? title : "");
         }},
        // {"open": true} opens without toggling: what the page asks for when it wants the details.
        {"plugin:webview|internal_toggle_devtools",
         [](const Json& args, const std::string& w) {
             // The literal true is needed here as well: no arguments, or any other value, means
             // toggle.
             const bool open = args.is_object() && args.contains("open") && args.at("open") == true;
             return devtools(w, !open);
         }},
        // Child webviews exist only in a window made to hold them; the other windows are refused.
        {"plugin:webview|create_webview", create_webview},
        {"plugin:webview|get_all_webviews", [](const Json&, const std::string& w) -> Result<Json> { return Json(child_webviews::labels(w)); }},
        {"plugin:webview|set_webview_position", child_setter(child_webview_args::position, child_webviews::set_position)},
        {"plugin:webview|set_webview_size", child_setter(child_webview_args::size, child_webviews::set_size)},
        {"plugin:webview|webview_show", child_command(child_webviews::show)},
        {"plugin:webview|webview_hide", child_command(child_webviews::hide)},
        {"plugin:webview|set_webview_focus", child_command(child_webviews::focus)},
        {"plugin:webview|webview_close", child_command(child_webviews::close)},
        // A child webview keeps the box it is given; it never follows the window's size by itself.
        {"plugin:webview|set_webview_auto_resize",
         [](const Json& args, const std::string& w) {
             return on_child(args, [&](const std::string& label) -> Result<Json> {
                 // An unknown child is reported before the value is looked at. After that,
                 // switching the resizing off is accepted without doing anything, since it is
                 // never on.
                 if (!child_webviews::owns(w, label)) return error("child webview " + label + " not found");
                 if (args.contains("value") && args["value"] == true) return error("child webviews do not resize by themselves");
                 return Json();
             });
         }},
        {"plugin:webview|webview_position", [](const Json& args, const std::string& w) { return child_placement(args, w, true); }},
        {"plugin:webview|webview_size", [](const Json& args, const std::string& w) { return child_placement(args, w, false); }},
        // What the user picked and the page has not read yet is read no more (the page ends its session).
        {"plugin:dialog|revoke_grants",
         [](const Json&, const std::string&) -> Result<Json> {
             // The count of unread grants goes to the log alone; the page gets null whether there
             // were any or not.
             const std::size_t unread = file_grants::revoke_all();
             logging::info(kLogTarget, "[file-grants] phase=revoked unread=" + std::to_string(unread));
             return Json();
         }},
        {"plugin:menu|new", [](const Json& args, const std::string& w) { return new_menu(args, w); }},
        {"plugin:menu|popup", [](const Json& args, const std::string& w) { return popup_menu(args, w); }},
    };
    return table;
}

}  // namespace

// May be called again later: the name and version commands read the current value at each call.
// Before the first call they answer from a default-made AppInfo.
void set_app_info(AppInfo value) {
    std::lock_guard lock(info().mutex);
    info().value = std::move(value);
}

bool run_deferred(std::string_view command, const Json& args, const std::string& window,
                  std::function<void(Result<Json>)> answer) {
    // False means `answer` was not called and the caller still owes one. True means it has been
    // handed on, even when the options were bad and the error has already been delivered.
    if (command != "plugin:dialog|open") return false;
    open_dialog(args, window, std::move(answer));
    return true;
}

std::optional<Result<Json>> run(std::string_view command, const Json& args, const std::string& window) {
    auto it = commands().find(command);
    // An empty optional says that the name is not in the table, which is different from a command
    // that ran and failed; the wording of the refusal is left to the caller.
    if (it == commands().end()) return std::nullopt;
    return it->second(args, window);
}

}  // namespace kova::framework::page_commands
