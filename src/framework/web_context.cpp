/*
 * Builds one web context on the first init and keeps it, with the automation flag, in a
 * function-local static. init has to run before views are created, since get returns null until
 * then. In an automation session, the request for a view is answered with the existing main
 * window's.
 */
#include "framework/web_context.hpp"

#include "framework/scheme.hpp"
#include "framework/window_host.hpp"

namespace kova::framework::web_context {
namespace {

struct State {
    WebKitWebContext* context = nullptr;
    bool automation = false;
    std::string app_name;
    std::string app_version;
};

State& state() {
    static State value;
    return value;
}

// The automation session asks for a browsing context: it gets the main window's view, which was
// created as controlled by automation.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
    WebKitWebView* view = window_host::view_of("main");
    // The signal's return value takes over a reference, so one is added and the window keeps its
    // own.
    return view ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state().app_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

void init(const Options& options) {
    auto& s = state();
    // A later call changes nothing, even with different options.
    if (s.context) return;
    s.app_name = options.app_name;
    s.app_version = options.app_version;
    std::string data = (options.data_dir / "webview").string();
    std::string cache = (options.data_dir / "webview-cache").string();
    // A data_dir of /d gives /d/webview and /d/webview-cache; an empty one would give relative
    // paths, so the ephemeral manager ignores both.
    WebKitWebsiteDataManager* manager =
        options.data_dir.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
    s.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);

    // Set before the scheme is registered, so no request reaches the handler without its assets.
    scheme::set_content(options.assets, options.content_security_policy);
    webkit_web_context_register_uri_scheme(s.context, scheme::kName, scheme::handle_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme::kName);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme::kName);

#ifdef KOVA_TEST_BUILD
    s.automation = options.automation;
#endif
    // Outside test builds the flag is still false here, whatever the options asked for.
    if (s.automation) {
        webkit_web_context_set_automation_allowed(s.context, TRUE);
        g_signal_connect(s.context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
}

WebKitWebContext* get() { return state().context; }
bool automation() { return state().automation; }

}  // namespace kova::framework::web_context
