// The tray logo's PNG bytes, linked into the program from tray-logo.png beside this file.
#include "native/tray/tray_logo.hpp"

extern "C" const std::uint8_t kova_tray_logo_start[];
extern "C" const std::uint8_t kova_tray_logo_end[];

asm(R"(
    .section .rodata
    .balign 16
    .global kova_tray_logo_start
kova_tray_logo_start:
    .incbin ")" KOVA_SOURCE_DIR R"(/src/native/tray/tray-logo.png"
    .global kova_tray_logo_end
kova_tray_logo_end:
    .previous
)");

namespace kova::native::tray {

std::span<const std::uint8_t> tray_logo_png() {
    return {kova_tray_logo_start, static_cast<std::size_t>(kova_tray_logo_end - kova_tray_logo_start)};
}

}  // namespace kova::native::tray
