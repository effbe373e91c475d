/*
 * Prepares the settings a web view is built with, then attaches its signal handlers once it
 * exists. The policy handler calls back into decision_uri to learn which address is at stake.
 */
#include "framework/view_wiring.hpp"

#include "framework/render_policy.hpp"

#include <string>

namespace kova::framework::view_wiring {

WebKitSettings* new_settings() {
    WebKitSettings* settings = webkit_settings_new();
    // Probed on the first call only; later views reuse the answer.
    static const bool gpu = render_policy::gpu_available();
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

const char* decision_uri(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* d = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        return webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(d));
    }
    // Navigation and new-window decisions share this class, so the cast holds for both.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

void connect(WebKitWebView* view, WebKitUserContentManager* content, std::string_view handler, const Handlers& handlers) {
    std::string signal = "script-message-with-reply-received::" + std::string(handler);
    // Ties the connection to the view's lifetime, so a content manager that outlives the view
    // never calls the handler with a dead pointer.
    g_signal_connect_object(content, signal.c_str(), handlers.message, view, GConnectFlags(0));
    g_signal_connect(view, "decide-policy", handlers.decide_policy, nullptr);
    g_signal_connect(view, "load-changed", handlers.load_changed, nullptr);
    g_signal_connect(view, "create", handlers.create, nullptr);
    g_signal_connect(view, "web-process-terminated", handlers.web_process_terminated, nullptr);
}

}  // namespace kova::framework::view_wiring
