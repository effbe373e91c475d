#include "framework/webview.hpp"

#include "framework/executors.hpp"
#include "framework/external_links.hpp"
#include "framework/init_script.hpp"
#include "framework/invoke_key.hpp"
#include "framework/menus.hpp"
#include "framework/ipc.hpp"
#include "framework/page_events.hpp"
#include "framework/render_policy.hpp"
#include "framework/scheme.hpp"
#include "framework/web_context.hpp"
#include "framework/window_host.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace kova::framework::webview {
namespace {

// Fallback replies of calls dropped for a wrong key stay unanswered for the rest of the run.
std::vector<WebKitScriptMessageReply*>& unanswered() {
    static std::vector<WebKitScriptMessageReply*> value;
    return value;
}

std::string envelope(const Result<Json>& result) {
    Json out = result ? Json{{"ok", true}, {"value", *result}} : Json{{"ok", false}, {"error", result.error()}};
    return out.dump();
}

// The script-message fallback: the message is {command, args, key} as JSON text. It reaches
// only this view's handler; the view's page must be at the application origin.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    Json body = text ? Json::parse(text, nullptr, false) : Json();
    g_free(text);
    ipc::Call call;
    if (body.is_object()) {
        if (body.contains("command") && body["command"].is_string()) call.command = body["command"];
        if (body.contains("key") && body["key"].is_string()) call.key = body["key"];
        call.body = body.contains("args") && body["args"].is_object() ? body["args"].dump() : std::string();
    }
    ipc::Caller caller{window_host::label_of(view), scheme::is_app_uri(webkit_web_view_get_uri(view))};
    webkit_script_message_reply_ref(reply);
    JSCContext* context = jsc_value_get_context(message);
    g_object_ref(context);
    bool accepted = ipc::handle(std::move(call), caller, [reply, context](Result<Json> result) {
        on_main_loop([reply, context, text = envelope(result)] {
            JSCValue* value = jsc_value_new_string(context, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            g_object_unref(context);
            webkit_script_message_reply_unref(reply);
        });
    });
    if (!accepted) {
        g_object_unref(context);
        unanswered().push_back(reply);
    }
    return TRUE;
}

const char* uri_of(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* d = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        return webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(d));
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool has_scheme(const char* uri, const char* scheme) {
    return g_str_has_prefix(uri, scheme) && uri[std::strlen(scheme)] == ':';
}

void refuse(WebKitPolicyDecision* decision, const char* uri) {
    webkit_policy_decision_ignore(decision);
    if (external_links::allowed(uri)) (void)external_links::open(uri);
}

// The windows stay on the application origin. A top-level page from elsewhere is refused and
// handed to the system browser; frames inside a page may load what they like.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    const char* uri = uri_of(decision, type);
    if (uri == nullptr) return FALSE;
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            refuse(decision, uri);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            if (has_scheme(uri, "mailto")) {
                refuse(decision, uri);
                return TRUE;
            }
            return FALSE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (webkit_response_policy_decision_is_main_frame_main_resource(WEBKIT_RESPONSE_POLICY_DECISION(decision)) &&
                !scheme::is_app_uri(uri)) {
                refuse(decision, uri);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// A page that opens a window (window.open) gets none; the address goes to the system browser.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && external_links::allowed(uri)) (void)external_links::open(uri);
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
    std::string handler(init_script::kMessageHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, definition.devtools);
    static const bool gpu = render_policy::gpu_available();
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Views created related to the first one share its web process instead of starting their own;
    // they take its web context and automation flag with it.
    WebKitWebView* related = related_anchor();
    auto* view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                        "user-content-manager", content, "settings", settings,
                                                        nullptr))
                         : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context::get(),
                                                        "user-content-manager", content, "settings", settings,
                                                        "is-controlled-by-automation", web_context::automation(),
                                                        nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    std::string signal = "script-message-with-reply-received::" + handler;
    g_signal_connect_object(content, signal.c_str(), G_CALLBACK(on_message), view, GConnectFlags(0));
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    if (definition.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    load_first_page(view, std::string(scheme::kOrigin) + "/" + definition.page);
    return view;
}

}  // namespace kova::framework::webview
