#pragma once
// The program's built-in configuration: package information, window definitions, capability.
#include <string>

namespace kova::context {

struct Package {
    std::string product_name;  // "KovaDesktop"
    std::string version;       // "1.0.4"
    std::string identifier;    // reverse-domain identifier; names the application's folders
};

const Package& package();

}  // namespace kova::context
