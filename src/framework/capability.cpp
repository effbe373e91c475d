/*
 * Allows a command only when window label and full command name both match a listed entry exactly;
 * an empty list grants nothing.
 */
#include "framework/capability.hpp"

#include <algorithm>

namespace kova::framework {

bool grants(const Capability& capability, std::string_view window_label, std::string_view command) {
    auto has = [](const std::vector<std::string>& list, std::string_view item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    return has(capability.windows, window_label) && has(capability.commands, command);
}

}  // namespace kova::framework
