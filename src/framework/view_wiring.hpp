#pragma once
// What every web view of the program is made with: settings drawn the way this machine can draw, and
// its handlers of messages, navigation, new windows and a lost web process. Main loop only.
#include <webkit2/webkit2.h>

#include <string_view>

namespace kova::framework::view_wiring {

// New settings; pages are drawn with the CPU where the machine has no GPU render node.
WebKitSettings* new_settings();

struct Handlers {
    GCallback message;                 // script-message-with-reply-received of `handler`, given the view
    GCallback decide_policy;
    GCallback load_changed;
    GCallback create;
    GCallback web_process_terminated;
};

// The address a policy decision is about.
const char* decision_uri(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

void connect(WebKitWebView* view, WebKitUserContentManager* content, std::string_view handler, const Handlers& handlers);

}  // namespace kova::framework::view_wiring
