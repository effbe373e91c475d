#pragma once
// Which framework page commands ("plugin:<family>|<name>") the pages of which windows may call.
// The pages must also be top frames of the application's own origin.
#include <string>
#include <string_view>
#include <vector>

namespace kova::framework {

struct Capability {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> commands;  // full names, "plugin:event|listen"
};

bool grants(const Capability& capability, std::string_view window_label, std::string_view command);

}  // namespace kova::framework
