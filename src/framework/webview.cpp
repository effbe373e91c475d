#include "framework/webview.hpp"

#include "framework/executors.hpp"
#include "framework/external_links.hpp"
#include "framework/init_script.hpp"
#include "framework/invoke_key.hpp"
#include "framework/ipc.hpp"
#include "framework/media_permissions.hpp"
#include "framework/menus.hpp"
#include "framework/page_events.hpp"
#include "framework/plugins.hpp"
#include "framework/rate_budget.hpp"
#include "framework/script_message.hpp"
#include "framework/view_wiring.hpp"
#include "framework/scheme.hpp"
#include "framework/web_context.hpp"
#include "framework/window_host.hpp"
#include "logging/logging.hpp"

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kova::framework::webview {
namespace {

constexpr std::string_view kLogTarget = "app_lib::framework::webview";

// The script-message fallback: the message is {command, key, args} with the arguments as JSON
// text. The handler lives in the bridge world, so only the relay in this view's app-origin top
// frame can send it; the key is still checked first, and a refused call is answered at once
// with nothing but a refusal, so nothing of it is kept.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    std::string command = script_message::text_property(message, "command").value_or("");
    if (!ipc::key_matches(script_message::text_property(message, "key").value_or(""))) {
        ipc::report_wrong_key(command);
        webkit_script_message_reply_return_error_message(reply, "refused");
        return TRUE;
    }
    ipc::Call call{std::move(command), script_message::text_property(message, "args").value_or(""), invoke_key::current()};
    ipc::Caller caller{window_host::label_of(view), scheme::is_app_uri(webkit_web_view_get_uri(view))};
    webkit_script_message_reply_ref(reply);
    JSCContext* context = jsc_value_get_context(message);
    g_object_ref(context);
    ipc::handle(std::move(call), caller, [reply, context](Result<Json> result) {
        on_main_loop([reply, context, text = script_message::envelope(result)] {
            JSCValue* value = jsc_value_new_string(context, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            g_object_unref(context);
            webkit_script_message_reply_unref(reply);
        });
    });
    return TRUE;
}

bool has_scheme(const char* uri, const char* scheme) {
    return g_str_has_prefix(uri, scheme) && uri[std::strlen(scheme)] == ':';
}

// Pages of the application origin that a view left for elsewhere, remembered from the navigation
// action until its response arrives: whether the user asked for the navigation.
struct Departure {
    std::string uri;
    bool user_gesture = false;
};

std::deque<Departure>& departures(WebKitWebView* view) {
    static constexpr const char* kKey = "kova-departures";
    auto* list = static_cast<std::deque<Departure>*>(g_object_get_data(G_OBJECT(view), kKey));
    if (list == nullptr) {
        list = new std::deque<Departure>;
        g_object_set_data_full(G_OBJECT(view), kKey, list, [](gpointer p) { delete static_cast<std::deque<Departure>*>(p); });
    }
    return *list;
}

void remember_departure(WebKitWebView* view, const char* uri, bool user_gesture) {
    auto& list = departures(view);
    list.push_back({uri, user_gesture});
    while (list.size() > 16) list.pop_front();
}

// Whether the user asked for the latest navigation to `uri`; it is answered once.
bool take_departure(WebKitWebView* view, const char* uri) {
    auto& list = departures(view);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->uri != uri) continue;
        const bool asked = it->user_gesture;
        list.erase(std::next(it).base());
        return asked;
    }
    return false;
}

// The windows stay on the application origin. A top-level page from elsewhere is refused and,
// when the user asked for it, handed to the system browser; frames inside a page may load what
// they like, but a mail link in them goes to the system only for a user's click.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    const char* uri = view_wiring::decision_uri(decision, type);
    if (uri == nullptr) return FALSE;
    bool gesture = false;
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        gesture = webkit_navigation_action_is_user_gesture(
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            external_links::hand_over(uri, gesture);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            if (has_scheme(uri, "mailto")) {
                webkit_policy_decision_ignore(decision);
                external_links::hand_over(uri, gesture);
                return TRUE;
            }
            if (!scheme::is_app_uri(uri)) remember_departure(view, uri, gesture);
            return FALSE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (webkit_response_policy_decision_is_main_frame_main_resource(WEBKIT_RESPONSE_POLICY_DECISION(decision)) &&
                !scheme::is_app_uri(uri)) {
                webkit_policy_decision_ignore(decision);
                external_links::hand_over(uri, take_departure(view, uri));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// The application page a view shows, set when the view is made.
const char* page_of(WebKitWebView* view) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(view), "kova-page"));
}

// A top-level load elsewhere is stopped as it starts, which keeps the page that is shown; some
// (about:blank, pages a frame makes from data it holds) never reach a response decision, so this
// is where every scheme is caught. Should one be committed all the same, the window goes back to
// its own page: a window without the application's page has no bridge and nothing to offer.
void keep_on_app_origin(WebKitWebView* view, WebKitLoadEvent event) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr || scheme::is_app_uri(uri)) return;
    if (event == WEBKIT_LOAD_STARTED) {
        const std::string left(uri);
        webkit_web_view_stop_loading(view);
        external_links::hand_over(left.c_str(), take_departure(view, left.c_str()));
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        if (const char* page = page_of(view)) webkit_web_view_load_uri(view, page);
    }
}

// A web process that died takes the page with it. The window gets its page back, unless the
// process keeps dying, which would only turn into a loop of reloads.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    static RateBudget reloads{3, std::chrono::minutes(1)};  // main loop only
    const char* page = page_of(view);
    auto label = window_host::label_of(view);
    const bool reload = page != nullptr && reloads.take(RateBudget::Clock::now());
    logging::warn(kLogTarget, std::string("[webview] phase=web_process_terminated label=") + label.value_or("unknown") +
                                  " reason=" + (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory_limit" : "crashed") +
                                  " reload=" + (reload ? "true" : "false"));
    if (reload) webkit_web_view_load_uri(view, page);
}

// A page that opens a window (window.open) gets none; the address goes to the system browser.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri) external_links::hand_over(uri, webkit_navigation_action_is_user_gesture(action));
    return nullptr;
}

// WebKit picks a view's web process at its first navigation, and shares the process of the related
// view only once that one has a page of the same site. Views made before the first view has
// committed its page therefore wait with their first load, or each would start a process of its own.
struct SharedProcess {
    WebKitWebView* anchor = nullptr;
    bool anchor_settled = false;
    std::vector<std::pair<WebKitWebView*, std::string>> waiting;
};

SharedProcess& shared_process() {
    static SharedProcess value;
    return value;
}

void load_waiting_views() {
    auto& shared = shared_process();
    shared.anchor_settled = true;
    auto waiting = std::move(shared.waiting);
    shared.waiting.clear();
    for (auto& [view, uri] : waiting) {
        webkit_web_view_load_uri(view, uri.c_str());
        g_object_unref(view);
    }
}

void on_anchor_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_anchor_load_changed), nullptr);
    load_waiting_views();
}

void on_anchor_gone(gpointer, GObject*) {
    shared_process().anchor = nullptr;
    shared_process().anchor_settled = false;
    load_waiting_views();
}

WebKitWebView* related_anchor() { return shared_process().anchor; }

void load_first_page(WebKitWebView* view, const std::string& uri) {
    auto& shared = shared_process();
    if (shared.anchor == nullptr) {
        shared.anchor = view;
        shared.anchor_settled = false;
        g_object_weak_ref(G_OBJECT(view), on_anchor_gone, nullptr);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_anchor_load_changed), nullptr);
    } else if (!shared.anchor_settled) {
        shared.waiting.emplace_back(WEBKIT_WEB_VIEW(g_object_ref(view)), uri);
        return;
    }
    webkit_web_view_load_uri(view, uri.c_str());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    keep_on_app_origin(view, event);
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (auto label = window_host::label_of(view)) {
        page_events::forget_window(*label);
        menus::forget_window(*label);
    }
}

}  // namespace

WebKitWebView* create(const WindowDefinition& definition) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string script = init_script::build(invoke_key::current(), definition.label);
    const char* app_pages[] = {"kova://localhost/*", nullptr};
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    const std::string world(init_script::kBridgeWorld);
    std::string relay = init_script::build_relay(invoke_key::current());
    WebKitUserScript* relay_script = webkit_user_script_new_for_world(
        relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(),
        app_pages, nullptr);
    webkit_user_content_manager_add_script(content, relay_script);
    webkit_user_script_unref(relay_script);
    // Plugin scripts run in every frame of every page, after the page interface.
    for (const auto& plugin : plugins::all()) {
        WebKitUserScript* plugin_script =
            webkit_user_script_new(plugin.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, plugin_script);
        webkit_user_script_unref(plugin_script);
    }
    std::string handler(init_script::kMessageHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), world.c_str());

    WebKitSettings* settings = view_wiring::new_settings();
    webkit_settings_set_enable_developer_extras(settings, definition.devtools);
    // Capture exists only where a window may record; what it may capture is media_permissions' decision.
    webkit_settings_set_enable_media_stream(settings, definition.microphone);
#ifdef KOVA_TEST_BUILD
    // The end-to-end tests record from WebKit's generated devices instead of a real microphone;
    // the permission policy stays the same.
    webkit_settings_set_enable_mock_capture_devices(settings, definition.microphone);
#endif

    // Views created related to the first one share its web process instead of starting their own;
    // they take its web context and automation flag with it.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", definition.autoplay ? WEBKIT_AUTOPLAY_ALLOW
                                                                                  : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
                                                  nullptr);
    WebKitWebView* related = related_anchor();
    auto* view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                        "user-content-manager", content, "settings", settings,
                                                        "website-policies", policies, nullptr))
                         : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context::get(),
                                                        "user-content-manager", content, "settings", settings,
                                                        "website-policies", policies,
                                                        "is-controlled-by-automation", web_context::automation(),
                                                        nullptr));
    g_object_unref(policies);
    g_object_unref(settings);
    g_object_unref(content);
    view_wiring::connect(view, content, handler,
                         {G_CALLBACK(on_message), G_CALLBACK(on_decide_policy), G_CALLBACK(on_load_changed), G_CALLBACK(on_create),
                          G_CALLBACK(on_web_process_terminated)});
    media_permissions::attach(view, definition.microphone);
    if (definition.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    std::string page = std::string(scheme::kOrigin) + "/" + definition.page;
    g_object_set_data_full(G_OBJECT(view), "kova-page", g_strdup(page.c_str()), g_free);
    load_first_page(view, page);
    return view;
}

}  // namespace kova::framework::webview
