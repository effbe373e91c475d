// Launch at login: an autostart entry that starts this program without arguments.
#include "native/settings/settings.hpp"

#include "context/context.hpp"
#include "platform/autostart.hpp"

namespace kova::native::settings {

Result<Json> get_launch_at_login_enabled() {
    auto enabled = platform::autostart::is_enabled(context::package().identifier);
    if (!enabled) return Error{enabled.error()};
    return Json(*enabled);
}

Result<Json> set_launch_at_login_enabled(bool enabled) {
    const auto& package = context::package();
    Status done = ok_status();
    if (enabled) {
        auto executable = platform::autostart::current_executable();
        if (!executable) return Error{executable.error()};
        done = platform::autostart::enable({package.identifier, package.product_name, *executable});
    } else {
        done = platform::autostart::disable(package.identifier);
    }
    if (!done) return Error{done.error()};
    return Json(nullptr);
}

}  // namespace kova::native::settings
