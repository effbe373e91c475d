/*
 * Hands URLs and files to the desktop's default application through GIO, turning a file path into
 * a file URI first so that both take the same launch call, and copies GLib's error text into the
 * returned status.
 */
#include "platform/opener.hpp"

#include <gio/gio.h>

namespace kova::platform::opener {
namespace {

Status launch(const char* uri) {
    GError* failure = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &failure)) {
        std::string text = failure ? failure->message : "no application could open it";
        if (failure) g_error_free(failure);
        return error(text);
    }
    return ok_status();
}

}  // namespace

Status open_url(const std::string& url) { return launch(url.c_str()); }

Status open_file(const std::string& path) {
    GError* failure = nullptr;
    // Fails for a relative path, and escapes characters such as spaces and percent signs.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &failure);
    if (uri == nullptr) {
        std::string text = failure ? failure->message : "not an absolute path";
        if (failure) g_error_free(failure);
        return error(text);
    }
    Status status = launch(uri);
    g_free(uri);
    return status;
}

}  // namespace kova::platform::opener
