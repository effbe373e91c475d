// The bare reference for the shell's figures: one GTK window with one WebKit view, one custom
// scheme serving a small page and answering every POST with "null", and nothing else.
// `--automation` lets WebKitWebDriver drive it, as the shell's test build does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body><div id=\"root\">bare</div></body></html>";

WebKitWebView* the_view = nullptr;

void reply(WebKitURISchemeRequest* request, const char* type, const char* body) {
    GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(body), gssize(std::strlen(body)), g_free);
    webkit_uri_scheme_request_finish(request, stream, gint64(std::strlen(body)), type);
    g_object_unref(stream);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::strcmp(method, "POST") == 0) return reply(request, "application/json", "null");
    reply(request, "text/html", kPage);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
    return WEBKIT_WEB_VIEW(g_object_ref(the_view));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
    gdk_set_allowed_backends("x11");
    gtk_init(nullptr, nullptr);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    the_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(the_view, "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
