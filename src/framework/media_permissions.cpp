/*
 * Answers a web view's capture, device-list and permission-state signals from one shared rule.
 * Attaching marks the view when its window may record and connects the two signal handlers; these
 * build a CaptureRequest from that mark and the view's current address and let grants_capture
 * decide. No decision is remembered, so a page change counts from the next request on.
 */
#include "framework/media_permissions.hpp"

#include "framework/scheme.hpp"
#include "logging/logging.hpp"

#include <string>
#include <string_view>

namespace kova::framework::media_permissions {
namespace {

constexpr std::string_view kLogTarget = "app_lib::framework::media_permissions";
constexpr const char* kMicrophoneKey = "kova-microphone";

bool window_allows(WebKitWebView* view) {
    // The presence of the data is the flag: a view that was never marked reads as null and is
    // refused.
    return g_object_get_data(G_OBJECT(view), kMicrophoneKey) != nullptr;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    // Read at each request rather than at attach, because the view may have moved to another page
    // since. It is null before anything was loaded, which grants_capture refuses.
    const char* uri = webkit_web_view_get_uri(view);
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        CaptureRequest capture{window_allows(view), uri, webkit_user_media_permission_is_for_audio_device(media) != FALSE,
                               webkit_user_media_permission_is_for_video_device(media) != FALSE,
                               webkit_user_media_permission_is_for_display_device(media) != FALSE};
        if (grants_capture(capture)) {
            webkit_permission_request_allow(request);
        } else {
            logging::warn(kLogTarget, std::string("capture refused: audio=") + (capture.audio ? "1" : "0") +
                                          " video=" + (capture.video ? "1" : "0") + " display=" + (capture.display ? "1" : "0"));
            webkit_permission_request_deny(request);
        }
        // TRUE tells WebKit that the request has been settled here, for a refusal as well; FALSE
        // at the end passes other kinds on.
        return TRUE;
    }
    // Device names come with the microphone: the same page that may record may list them.
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        if (grants_capture({window_allows(view), uri, true, false, false})) webkit_permission_request_allow(request);
        else webkit_permission_request_deny(request);
        return TRUE;
    }
    return FALSE;
}

// What the page's permission query answers: the app page of a window that may record asks
// when it records; everyone else is told no, as the request would be refused anyway.
gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
    const char* name = webkit_permission_state_query_get_name(query);
    // A query for another permission is left unfinished, and FALSE hands it back to WebKit.
    if (name == nullptr || std::string_view(name) != "microphone") return FALSE;
    const bool allowed = grants_capture({window_allows(view), webkit_web_view_get_uri(view), true, false, false});
    webkit_permission_state_query_finish(query, allowed ? WEBKIT_PERMISSION_STATE_PROMPT : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

}  // namespace

bool grants_capture(const CaptureRequest& request) {
    if (!request.window_allows_microphone || request.page_uri == nullptr) return false;
    // One request gets one decision: sound asked for together with the camera is refused whole,
    // not cut down to the sound.
    if (!request.audio || request.video || request.display) return false;
    return scheme::is_app_uri(request.page_uri);
}

void attach(WebKitWebView* view, bool microphone) {
    // Without the flag nothing is stored, but the handlers are connected all the same, so such a
    // view's capture requests are refused here.
    if (microphone) g_object_set_data(G_OBJECT(view), kMicrophoneKey, GINT_TO_POINTER(1));
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
}

}  // namespace kova::framework::media_permissions
