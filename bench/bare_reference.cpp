// The bare reference for the shell's figures: GTK windows with WebKit views showing the same built
// pages as the shell (the main page and the widget page from build/web-dist), served through one
// custom scheme, drawing the way the shell draws, with the same page-side channel script. There
// is no bridge behind it: every call is answered at once on the main loop with the answer the
// shell gives on a fresh start with no backend, so the page runs the same code up to its login
// screen. `--automation` lets WebKitWebDriver drive it, as the shell's test build does.
//
// Pages come from $KOVA_BARE_PAGES (default: the build's web-dist folder); website data goes to
// $XDG_DATA_HOME/kova-bare, like the shell's persistent data under its data folder.
#include "framework/init_script.hpp"
#include "framework/render_policy.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// A request whose path starts with this prefix is a call from the page; whatever follows it is the
// percent-encoded command name. Other paths are looked up as page files.
constexpr std::string_view kIpcPath = "/__kova_ipc__/";

// Set once in main before the loop runs. The window's container holds the view, so this pointer
// only borrows it; the automation callback reads it later.
WebKitWebView* main_view = nullptr;
// Root folder of the page files. Request paths bring their own leading slash, so the two are
// joined without a separator.
std::string pages;

// What the shell answers on a fresh start with no backend and nothing stored.
struct Answer {
    int status;
    // JSON text when the status is 200, so a string answer carries its own quotes; otherwise a
    // plain message. on_request picks the content type from the status alone.
    std::string body;
};

// Looks the command up by its exact, already decoded name. A command that is not in the table
// still succeeds, with JSON null.
Answer answer_for(const std::string& command) {
    static int next_listener = 1;
    static const std::map<std::string, Answer> fixed = {
        {"db_query", {200, "[]"}},
        {"db_query_one", {200, "null"}},
        {"db_execute", {200, "0"}},
        {"plugin:app|name", {200, "\"KovaDesktop\""}},
        {"plugin:app|version", {200, "\"1.0.4\""}},
        {"plugin:window|scale_factor", {200, "1"}},
        {"get_notification_permission_state", {200, "\"granted\""}},
        {"get_launch_at_login_enabled", {200, "false"}},
        {"get_main_window_taskbar_hidden_state", {200, "{\"hidden\":false}"}},
        {"http_request", {400, "error sending request: Connection refused"}},
    };
    // Each registration gets a number of its own, 1, 2, 3 and so on. The counter is shared by both
    // views, so their listeners never get the same number.
    if (command == "plugin:event|listen") return {200, std::to_string(next_listener++)};
    auto found = fixed.find(command);
    return found != fixed.end() ? found->second : Answer{200, "null"};
}

std::string read_file(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    // A directory can open as a stream without an error on Linux, so the separate test keeps a
    // path such as "/" from counting as an empty file.
    found = in.good() && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
    return found ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The shell's asset lookup: the exact path, then path.html, path/index.html, then /index.html.
std::string asset(const std::string& path, std::string& resolved) {
    bool found = false;
    // For "/login" this tries "/login", "/login.html", "/login/index.html" and then "/index.html".
    // An unknown path therefore gets the main page with status 200, and the lookup comes back
    // empty only when index.html itself cannot be read.
    for (std::string candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
        std::string body = read_file(pages + candidate, found);
        if (found) {
            // The caller needs the name that matched, not the one requested: "/login" has no
            // extension, but "/login.html" gives text/html. An empty name means nothing was found,
            // which an empty body could not tell apart from an empty file.
            resolved = candidate;
            return body;
        }
    }
    resolved.clear();
    return {};
}

const char* mime_type(const std::string& path) {
    static const std::map<std::string, const char*> types = {
        {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"}, {".json", "application/json"},
        {".png", "image/png"},  {".svg", "image/svg+xml"}, {".wasm", "application/wasm"}, {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},  {".ico", "image/x-icon"},  {".woff2", "font/woff2"},
    };
    // The type follows from the text after the last dot, compared with case. A path without a dot,
    // or with an ending outside the table, is served as plain bytes.
    auto dot = path.rfind('.');
    auto found = dot == std::string::npos ? types.end() : types.find(path.substr(dot));
    return found != types.end() ? found->second : "application/octet-stream";
}

// Answers the request with a body held in memory. The text moves to the heap because WebKit reads
// the stream after this function has returned; the GBytes owns it and deletes it when its last
// reference goes.
void finish(WebKitURISchemeRequest* request, int status, const char* type, std::string body) {
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, type);
    // Status and content type have to be set before this call hands the response over. The unrefs
    // below drop only the local references: the response keeps the stream, and the stream keeps
    // the bytes.
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// The call's body is read as the shell reads it, up to the length the page states, then dropped.
void drain_body(WebKitURISchemeRequest* request) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* stated = headers ? soup_message_headers_get_one(
                                       headers, std::string(kova::framework::init_script::kBodyLengthHeader).c_str())
                                 : nullptr;
    // Without the header the limit is SIZE_MAX, so the loop runs until the stream ends or fails.
    // With it, reading stops at the stated length without waiting for an end of stream.
    std::size_t left = stated ? std::strtoull(stated, nullptr, 10) : SIZE_MAX;
    char chunk[16384];
    while (left > 0) {
        // The smaller of buffer and remainder is asked for, so the count never goes below zero: a
        // stated 20000 is read as at most 16384 and then 3616 bytes.
        gssize n = g_input_stream_read(stream, chunk, std::min(sizeof chunk, left), nullptr, nullptr);
        if (n <= 0) break;
        left -= std::size_t(n);
    }
    g_object_unref(stream);
}

// Serves every request of the custom scheme, from both views. Calls and files share one scheme and
// are told apart by the path prefix; each branch finishes the request exactly once.
void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.compare(0, kIpcPath.size(), kIpcPath) == 0) {
        // A preflight gets an empty success before the command is looked at, so it cannot use up a
        // listener number.
        if (method && std::strcmp(method, "OPTIONS") == 0) return finish(request, 200, "text/plain", "");
        drain_body(request);
        // Turns "plugin%3Aevent%7Clisten" back into "plugin:event|listen", the form the table
        // uses. A malformed escape gives null, which is then treated as an empty command and
        // answered with null.
        char* command = g_uri_unescape_string(path.c_str() + kIpcPath.size(), nullptr);
        Answer answer = answer_for(command ? command : "");
        g_free(command);
        return finish(request, answer.status, answer.status == 200 ? "application/json" : "text/plain", answer.body);
    }
    std::string resolved;
    std::string body = asset(path, resolved);
    if (resolved.empty()) return finish(request, 404, "text/plain", "not found");
    finish(request, 200, mime_type(resolved), std::move(body));
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
    // Hands the automation session the existing main view instead of opening a new one, so the
    // driver works on the page that is already loading.
    return WEBKIT_WEB_VIEW(g_object_ref(main_view));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

// Builds a view with the channel script and the drawing policy. Without a related view it joins
// the given context; with one it shares that view's context and web process, and the context and
// automation arguments are not used. The result must be put into a container, which takes
// ownership.
WebKitWebView* make_view(WebKitWebContext* context, WebKitWebView* related, const char* label, bool automation) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string script = kova::framework::init_script::build("bare-reference-key", label);
    const char* app_pages[] = {"kova://localhost/*", nullptr};
    // The script runs before any script of the page, so the channel exists when page code first
    // uses it. It goes into the top frame only, and only on pages of the app's own address.
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    WebKitSettings* settings = webkit_settings_new();
    if (!kova::framework::render_policy::gpu_available())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    auto* view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                        "user-content-manager", content, "settings", settings, nullptr))
                         : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                        "user-content-manager", content, "settings", settings,
                                                        "is-controlled-by-automation", automation, nullptr));
    // The view holds its own references to the settings and the content manager, so the local ones
    // can go.
    g_object_unref(settings);
    g_object_unref(content);
    return view;
}

// The widget page loads once the main page has committed, so both share one web process (as
// in the shell).
void on_main_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer widget) {
    // The signal also fires when a load starts, is redirected or finishes; only the commit counts.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // Disconnecting makes this happen once, so a later navigation or reload of the main page does
    // not reload the widget. Function and data must both match those given when connecting.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_main_committed), widget);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(widget), "kova://localhost/float.html");
}

}  // namespace

int main(int argc, char** argv) {
    bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
    const char* from_env = g_getenv("KOVA_BARE_PAGES");
    pages = from_env ? from_env : KOVA_BARE_DEFAULT_PAGES;
    // GDK picks its backend while GTK initialises, so the restriction has to come before gtk_init.
    gdk_set_allowed_backends("x11");
    gtk_init(nullptr, nullptr);

    char* data = g_build_filename(g_get_user_data_dir(), "kova-bare", "webview", nullptr);
    char* cache = g_build_filename(g_get_user_data_dir(), "kova-bare", "webview-cache", nullptr);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
    g_free(data);
    g_free(cache);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(context, "kova", on_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // These registrations, like the scheme handler above, are made before any view exists, so the
    // first page already loads under them. A secure scheme causes no mixed-content warnings, and a
    // CORS-enabled one can be the target of cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, "kova");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kova");
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    // The main view must come first: the widget view is created as related to it.
    main_view = make_view(context, nullptr, "main", automation);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main_view));
    // Only closing the main window ends the loop; closing the widget window leaves the program
    // running.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* widget_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(widget_window), 80, 80);
    gtk_window_set_decorated(GTK_WINDOW(widget_window), FALSE);
    WebKitWebView* widget_view = make_view(context, main_view, "widget", automation);
    gtk_container_add(GTK_CONTAINER(widget_window), GTK_WIDGET(widget_view));
    // Connected before the load below starts, so the commit that triggers the widget page cannot
    // be missed.
    g_signal_connect(main_view, "load-changed", G_CALLBACK(on_main_committed), widget_view);

    webkit_web_view_load_uri(main_view, "kova://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_widget_show_all(widget_window);
    gtk_main();
    return 0;
}
