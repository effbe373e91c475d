// Stand-in used only while the window module has no toggle of its own: a weak definition, so the
// window module's definition takes its place as soon as it is linked in.
#include "native/settings/main_window_toggle.hpp"

namespace kova::native::window {

[[gnu::weak]] Status toggle_main_window() { return error("toggle_main_window is not built yet"); }

}  // namespace kova::native::window
