#pragma once
// The one WebKit web context of the application: persistent website data under the data folder,
// the application scheme (secure, CORS-enabled) and, in test builds, WebKit automation.
#include "framework/assets.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace kova::framework::web_context {

struct Options {
    std::filesystem::path data_dir;  // website data (local storage, IndexedDB) lives below it;
                                     // empty: nothing is kept after the run
    assets::Table assets;
    std::string content_security_policy;
    bool automation = false;  // honoured only in test builds
    std::string app_name;
    std::string app_version;
};

void init(const Options& options);
WebKitWebContext* get();
bool automation();

}  // namespace kova::framework::web_context
