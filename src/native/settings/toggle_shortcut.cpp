// The system-wide shortcut that toggles the main window.
#include "native/settings/settings.hpp"

#include "framework/executors.hpp"
#include "native/window/window.hpp"
#include "platform/shortcut.hpp"

#include <string_view>

namespace kova::native::settings {
namespace {

std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlank = " \t\n\v\f\r";
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

}  // namespace

Result<Json> register_toggle_main_window_shortcut(const std::string& shortcut) {
    const std::string_view text = trim(shortcut);
    if (text.empty()) return error("shortcut is required");
    // Called on the main loop at each press; the toggle runs as its own task.
    auto registered = platform::shortcut::register_shortcut(
        text, [] { framework::spawn_task([] { (void)window::toggle_main_window(); }); });
    if (!registered) return Error{registered.error()};
    return Json(nullptr);
}

Result<Json> unregister_toggle_main_window_shortcut() {
    auto released = platform::shortcut::unregister_all();
    if (!released) return Error{released.error()};
    return Json(nullptr);
}

}  // namespace kova::native::settings
