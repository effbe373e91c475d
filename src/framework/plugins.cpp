/*
 * Keeps the plugins in one process-wide list, in the order they were added, and checks only the
 * name.
 */
#include "framework/plugins.hpp"

#include <algorithm>

namespace kova::framework::plugins {
namespace {

std::vector<Plugin>& registry() {
    static std::vector<Plugin> value;
    return value;
}

bool valid_name(const std::string& name) {
    // "a-1" passes; "", "-a" and "A" do not.
    return !name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace

Status add(Plugin plugin) {
    if (!valid_name(plugin.name)) return error("valid plugin name required, got \"" + plugin.name + "\"");
    registry().push_back(std::move(plugin));
    return ok_status();
}

// A later add may reallocate the list, invalidating references to its elements.
const std::vector<Plugin>& all() { return registry(); }

}  // namespace kova::framework::plugins
