#pragma once
// Who may open the microphone: only a window whose definition asks for it, only while it shows a
// page of the application origin, and only for sound (never the camera or the screen). Every
// other capture request is refused; other kinds of permission keep WebKit's own answer.
#include <webkit2/webkit2.h>

namespace kova::framework::media_permissions {

struct CaptureRequest {
    bool window_allows_microphone = false;
    const char* page_uri = nullptr;
    bool audio = false;
    bool video = false;
    bool display = false;
};

// Pure decision, so it can be checked without a web view.
bool grants_capture(const CaptureRequest& request);

// Connects the view's permission handling; `microphone` is the window definition's flag.
void attach(WebKitWebView* view, bool microphone);

}  // namespace kova::framework::media_permissions
