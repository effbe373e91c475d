#pragma once
// Plugins of the application: a named script that every page of every web view runs at document
// start, in every frame. Registered before the windows are made, in initialisation order.
#include "framework/result.hpp"

#include <string>
#include <vector>

namespace kova::framework::plugins {

struct Plugin {
    std::string name;  // lower-case letters, digits and "-"
    std::string init_script;
};

// Fails with "valid plugin name required, got ..." for a name outside the rule.
Status add(Plugin plugin);

const std::vector<Plugin>& all();

}  // namespace kova::framework::plugins
