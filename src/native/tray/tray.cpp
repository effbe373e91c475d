// Start-up stand-in until the tray is built: no icon is shown.
#include "native/tray/tray.hpp"

namespace kova::native::tray {

Status setup_tray() { return ok_status(); }

}  // namespace kova::native::tray
