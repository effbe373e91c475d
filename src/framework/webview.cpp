#include "framework/webview.hpp"

#include <string>

namespace kova::framework::webview {

WebKitWebView* create(const WindowDefinition& definition) {
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    std::string uri = "kova://localhost/" + definition.page;
    webkit_web_view_load_uri(view, uri.c_str());
    return view;
}

}  // namespace kova::framework::webview
