#include "framework/child_webviews.hpp"

#include "framework/events.hpp"
#include "framework/external_links.hpp"
#include "framework/init_script.hpp"
#include "framework/json_bounds.hpp"
#include "framework/plugins.hpp"
#include "framework/script_message.hpp"
#include "framework/view_wiring.hpp"
#include "framework/window_host.hpp"
#include "framework/zoom_steps.hpp"
#include "logging/logging.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>

namespace kova::framework::child_webviews {
namespace {

using child_webview_args::Bounds;

constexpr std::string_view kLogTarget = "app_lib::framework::child_webviews";

struct Child {
    std::string owner;
    WebKitWebView* view = nullptr;
    Bounds bounds;
};

struct State {
    std::string bridge_event;
    WebKitWebView* spare = nullptr;  // owned; in no window
    bool spare_ready = false;        // its blank page is in
    bool spare_coming = false;
    std::map<std::string, Child, std::less<>> children;  // by label
};

State& state() {
    static State value;  // main loop only
    return value;
}

Result<Child*> find(const std::string& owner, const std::string& label) {
    auto it = state().children.find(label);
    if (it == state().children.end() || it->second.owner != owner) return error("child webview " + label + " not found");
    return &it->second;
}

std::optional<std::string> label_of(WebKitWebView* view) {
    for (auto& [label, child] : state().children)
        if (child.view == view) return label;
    return std::nullopt;
}

// The overlay asks where each of its children goes: a child webview goes exactly to its box, also
// partly or wholly outside the window.
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* box, gpointer) {
    for (auto& [label, child] : state().children) {
        if (GTK_WIDGET(child.view) != widget) continue;
        *box = {child.bounds.x, child.bounds.y, child.bounds.width, child.bounds.height};
        return TRUE;
    }
    return FALSE;
}

void watch_overlay(GtkOverlay* overlay) {
    static constexpr const char* kKey = "kova-child-webviews";
    if (g_object_get_data(G_OBJECT(overlay), kKey)) return;
    g_object_set_data(G_OBJECT(overlay), kKey, GINT_TO_POINTER(1));
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), nullptr);
}

// Event names: letters, digits, '-', '/', ':' and '_'.
bool valid_event(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

Result<std::string> text(const Json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return error(std::string("missing or invalid `") + key + "`");
    return args[key].get<std::string>();
}

// What a child page may ask: to hear events (what it hears is only what its window sends it) and to
// send the bridge event to the window that holds it, which learns from the shell, not from the page,
// which child sent it.
Result<Json> run_child_command(const std::string& label, const Child& child, const std::string& command, const Json& args) {
    if (command == "plugin:event|listen" || command == "plugin:event|unlisten") {
        auto event = text(args, "event");
        if (!event || !valid_event(*event)) return error("invalid event name");
        if (command == "plugin:event|unlisten") return Json();
        if (!args.contains("handler") || !args["handler"].is_number_integer()) return error("missing or invalid `handler`");
        return args["handler"];
    }
    if (command == "plugin:event|emit_to") {
        auto event = text(args, "event");
        auto target = text(args, "target");
        if (!event || !target) return error(!event ? event.error() : target.error());
        if (state().bridge_event.empty() || *event != state().bridge_event || *target != child.owner)
            return error("event " + *event + " to " + *target + " not allowed");
        Json payload = args.contains("payload") ? args["payload"] : Json();
        events::emit_to(child.owner, *event, Json{{"label", label}, {"request", std::move(payload)}});
        return Json();
    }
    return error("Command " + command + " not allowed by ACL");
}

// The relay of the child's top frame posts here; no other frame of its page can.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto label = label_of(WEBKIT_WEB_VIEW(data));
    Result<Json> answer = error("refused");
    if (label) {
        const Child& child = state().children.at(*label);
        std::string command = script_message::text_property(message, "command").value_or("");
        auto args = json_bounds::parse(script_message::text_property(message, "args").value_or("{}"));
        answer = args ? run_child_command(*label, child, command, *args) : Result<Json>(error(args.error()));
    }
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), script_message::envelope(answer).c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

void log_refused(WebKitWebView* view, const char* uri) {
    std::string scheme(uri, std::find(uri, uri + std::strlen(uri), ':'));
    logging::warn(kLogTarget, "[child-webview] phase=navigation_refused label=" + label_of(view).value_or("unknown") + " scheme=" + scheme.substr(0, 16));
}

// A child webview shows web pages only: its page and its frames never load local files or the
// application's own pages; a new window goes to the system browser when the user asked for it.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    const char* uri = view_wiring::decision_uri(decision, type);
    if (uri == nullptr) return FALSE;
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            webkit_policy_decision_ignore(decision);
            if (child_webview_args::page_allowed(uri)) external_links::hand_over(uri, webkit_navigation_action_is_user_gesture(action));
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            if (child_webview_args::frame_allowed(uri)) return FALSE;
            log_refused(view, uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (!webkit_response_policy_decision_is_main_frame_main_resource(WEBKIT_RESPONSE_POLICY_DECISION(decision)) ||
                child_webview_args::page_allowed(uri))
                return FALSE;
            log_refused(view, uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

// A top-level load of anything but a web page (about:, data:) is stopped as it starts.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Its page is in: the next child webview is made ahead now rather than beside this page's load.
    if (event == WEBKIT_LOAD_FINISHED) keep_one_ahead();
    const char* uri = webkit_web_view_get_uri(view);
    if (event != WEBKIT_LOAD_STARTED || uri == nullptr || child_webview_args::page_allowed(uri)) return;
    log_refused(view, uri);
    webkit_web_view_stop_loading(view);
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && child_webview_args::page_allowed(uri)) external_links::hand_over(uri, webkit_navigation_action_is_user_gesture(action));
    return nullptr;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    logging::warn(kLogTarget, "[child-webview] phase=web_process_terminated label=" + label_of(view).value_or("unknown"));
}

// The zoom keys act on the mini-app's page that has the keyboard, before the page hears them; the
// workspace around it keeps its size.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    GdkModifierType modifiers = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    if ((modifiers & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
    zoom_steps::Key key;
    switch (event->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add:
            key = zoom_steps::Key::in;
            break;
        case GDK_KEY_minus:
        case GDK_KEY_KP_Subtract:
            key = zoom_steps::Key::out;
            break;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
            key = zoom_steps::Key::reset;
            break;
        default:
            return FALSE;
    }
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    webkit_web_view_set_zoom_level(view, zoom_steps::next(webkit_web_view_get_zoom_level(view), key));
    return TRUE;
}

void on_destroy(GtkWidget* widget, gpointer) {
    if (auto label = label_of(WEBKIT_WEB_VIEW(widget))) state().children.erase(*label);
}

void add_script(WebKitUserContentManager* content, const std::string& source, WebKitUserContentInjectedFrames frames, const char* world) {
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// Its own web context: its own web process, and website data (cookies, storage, cache) that lives in
// memory only and goes with it. It gets its page's scripts and handlers with its label.
WebKitWebView* new_unlabelled_view() {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string handler(init_script::kMessageHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), std::string(init_script::kBridgeWorld).c_str());
    WebKitSettings* settings = view_wiring::new_settings();

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                              "settings", settings, nullptr));
    g_object_ref_sink(view);
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    return view;
}

void give_label(WebKitWebView* view, const std::string& label) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    const std::string world(init_script::kBridgeWorld);
    add_script(content, init_script::build_child(label), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
    // The relay passes no invoke key: the child's messages never reach the command channel.
    add_script(content, init_script::build_relay(""), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, world.c_str());
    for (const auto& plugin : plugins::all()) add_script(content, plugin.init_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
    view_wiring::connect(view, content, init_script::kMessageHandler,
                         {G_CALLBACK(on_message), G_CALLBACK(on_decide_policy), G_CALLBACK(on_load_changed), G_CALLBACK(on_create),
                          G_CALLBACK(on_web_process_terminated)});
    g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

// Starting a web process is most of the time a new child webview takes to show its page. So one
// unlabelled view is made ahead, in no window, its own web process started on a blank page; the next
// child webview is that view, and another is made ahead, when the program is idle, once the page of
// the one before is in or it closed.

gboolean destroy_view(gpointer view) {
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

// A made-ahead view whose web process died is let go, but only once its own signal is over: WebKit
// still uses the view while it tells of the death, and freeing it there ends the whole program.
void drop_spare(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    if (state().spare != view) return;
    state().spare = nullptr;
    state().spare_ready = false;
    g_idle_add(destroy_view, view);
}

// Taken only once its blank page is in: a blank page arriving after the child's page was asked for
// would stand for that page's address when its load starts, and the load would be refused.
void on_spare_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_spare_loaded), nullptr);
    if (state().spare == view) state().spare_ready = true;
}

gboolean make_spare(gpointer) {
    auto& s = state();
    s.spare_coming = false;
    if (s.spare != nullptr) return G_SOURCE_REMOVE;
    s.spare = new_unlabelled_view();
    s.spare_ready = false;
    g_signal_connect(s.spare, "web-process-terminated", G_CALLBACK(drop_spare), nullptr);
    g_signal_connect(s.spare, "load-changed", G_CALLBACK(on_spare_loaded), nullptr);
    // Its web process starts with its first load; the child's page then loads in that same process.
    webkit_web_view_load_uri(s.spare, "about:blank");
    return G_SOURCE_REMOVE;
}

WebKitWebView* take_view() {
    auto& s = state();
    if (s.spare == nullptr || !s.spare_ready) return new_unlabelled_view();
    WebKitWebView* view = std::exchange(s.spare, nullptr);
    s.spare_ready = false;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(drop_spare), nullptr);
    return view;
}

}  // namespace

namespace {

Status on_view(const std::string& owner, const std::string& label, void (*act)(GtkWidget*)) {
    auto child = find(owner, label);
    if (!child) return error(child.error());
    act(GTK_WIDGET((*child)->view));
    return ok_status();
}

// Changes its box; the overlay places it anew.
template <class F>
Status reshape(const std::string& owner, const std::string& label, F change) {
    auto child = find(owner, label);
    if (!child) return error(child.error());
    change((*child)->bounds);
    gtk_widget_queue_resize(GTK_WIDGET((*child)->view));
    return ok_status();
}

}  // namespace

void set_bridge_event(std::string event) { state().bridge_event = std::move(event); }

bool is_bridge_event(std::string_view event) { return !state().bridge_event.empty() && event == state().bridge_event; }

void keep_one_ahead() {
    auto& s = state();
    if (s.spare != nullptr || s.spare_coming) return;
    s.spare_coming = true;
    g_idle_add_full(G_PRIORITY_LOW, make_spare, nullptr, nullptr);
}

Status create(const std::string& owner, const std::string& label, const std::string& url, Bounds bounds, bool focus) {
    GtkOverlay* overlay = window_host::overlay_of(owner);
    if (overlay == nullptr) return error("window " + owner + " cannot hold child webviews");
    if (state().children.count(label) || window_host::view_of(label)) return error("a webview labelled " + label + " already exists");
    watch_overlay(overlay);
    WebKitWebView* view = take_view();
    give_label(view, label);
    state().children[label] = Child{owner, view, bounds};
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(view));
    g_object_unref(view);
    gtk_widget_show(GTK_WIDGET(view));
    if (focus) gtk_widget_grab_focus(GTK_WIDGET(view));
    webkit_web_view_load_uri(view, url.c_str());
    return ok_status();
}

Status set_position(const std::string& owner, const std::string& label, child_webview_args::Point at) {
    return reshape(owner, label, [at](Bounds& box) {
        box.x = at.x;
        box.y = at.y;
    });
}

Status set_size(const std::string& owner, const std::string& label, child_webview_args::Size size) {
    return reshape(owner, label, [size](Bounds& box) {
        box.width = size.width;
        box.height = size.height;
    });
}

Status show(const std::string& owner, const std::string& label) {
    return on_view(owner, label, gtk_widget_show);
}

Status hide(const std::string& owner, const std::string& label) {
    return on_view(owner, label, gtk_widget_hide);
}

Status focus(const std::string& owner, const std::string& label) {
    return on_view(owner, label, gtk_widget_grab_focus);
}

Status close(const std::string& owner, const std::string& label) {
    auto child = find(owner, label);
    if (!child) return error(child.error());
    WebKitWebView* view = (*child)->view;
    // Its web process ends now rather than when WebKit gets round to it; the destroy signal forgets it.
    webkit_web_view_terminate_web_process(view);
    gtk_widget_destroy(GTK_WIDGET(view));
    keep_one_ahead();
    return ok_status();
}

Result<Placement> placement(const std::string& owner, const std::string& label) {
    auto child = find(owner, label);
    if (!child) return error(child.error());
    GtkWidget* widget = GTK_WIDGET((*child)->view);
    // Its allocation counts from the window the overlay gives it; the window's own origin is the overlay's.
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, GTK_WIDGET(window_host::overlay_of(owner)), 0, 0, &x, &y);
    return Placement{{x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)}, bool(gtk_widget_get_mapped(widget))};
}

std::vector<std::string> labels(const std::string& owner) {
    std::vector<std::string> out;
    for (auto& [label, child] : state().children)
        if (child.owner == owner) out.push_back(label);
    return out;
}

bool owns(const std::string& owner, const std::string& label) { return bool(find(owner, label)); }

Status deliver(const std::string& owner, const std::string& label, const std::string& event, const Json& payload) {
    auto child = find(owner, label);
    if (!child) return error(child.error());
    events::deliver_to_view((*child)->view, event, payload);
    return ok_status();
}

}  // namespace kova::framework::child_webviews
