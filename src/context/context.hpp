#pragma once
// The program's built-in configuration: package information, window definitions, capability
// and the packed web pages. Built once at start-up and never changed afterwards.
#include "framework/assets.hpp"
#include "framework/capability.hpp"
#include "framework/window_definition.hpp"

#include <string>
#include <vector>

namespace kova::context {

struct Package {
    std::string product_name;  // "KovaDesktop"
    std::string version;       // "1.0.4"
    std::string identifier;    // reverse-domain identifier; names the application's folders
};

const Package& package();

struct Context {
    Package package;
    std::vector<framework::WindowDefinition> windows;  // main, widget
    framework::Capability capability;                  // "default"
    framework::assets::Table assets;
    std::string content_security_policy;  // sent with the pages
};

// Builds the whole context; `run` does this once, on its own thread.
Context build();

}  // namespace kova::context
