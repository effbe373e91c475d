// Build-time tool: writes the desktop entry and the hicolor icons an installed package ships, the
// same files the program itself writes per user, so the program can tell that the system's copy
// serves it. Usage: write_desktop_files <share-dir> <installed program path>
#include "context/context.hpp"
#include "native/tray/tray_logo.hpp"
#include "platform/desktop_entry.hpp"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <share-dir> <installed program path>\n", argv[0]);
        return 2;
    }
    namespace entry = kova::platform::desktop_entry;
    const auto& package = kova::context::package();
    const std::filesystem::path program = argv[2];
    const entry::Spec spec{package.identifier, package.product_name, program, kova::native::tray::tray_logo_png(),
                           program.filename().string()};
    auto written = entry::install(spec, argv[1]);
    if (!written) {
        std::fprintf(stderr, "write_desktop_files: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
