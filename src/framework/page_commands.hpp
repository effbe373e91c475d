#pragma once
// The framework's own page commands that the pages use ("plugin:event|listen", window getters,
// application name and version, developer tools, context menus, the file-open dialog). Main loop only.
#include "framework/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova::framework::page_commands {

struct AppInfo {
    std::string name;
    std::string version;
};

void set_app_info(AppInfo info);

// nullopt when the framework does not provide this command.
std::optional<Result<Json>> run(std::string_view command, const Json& args, const std::string& window);

// Commands that answer later, once the user has acted ("plugin:dialog|open"). True when
// `command` is one of them; `answer` is then called exactly once.
bool run_deferred(std::string_view command, const Json& args, const std::string& window,
                  std::function<void(Result<Json>)> answer);

}  // namespace kova::framework::page_commands
