#pragma once
// The application origin kova://localhost/: packed assets, and command calls on the IPC path.
#include "framework/assets.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace kova::framework::scheme {

inline constexpr const char* kName = "kova";
inline constexpr const char* kOrigin = "kova://localhost";

// The pages are served from `table` with this content-security policy (none when empty).
void set_content(assets::Table table, std::string policy);
void handle_request(WebKitURISchemeRequest* request, gpointer);

// True when the URI is on the application origin.
bool is_app_uri(const char* uri);

}  // namespace kova::framework::scheme
