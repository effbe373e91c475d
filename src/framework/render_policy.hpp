#pragma once
// How the web views draw. Without a GPU, OpenGL is emulated on the CPU (Mesa's llvmpipe) and
// WebKit's accelerated compositing then only adds work and keeps every layer's texture in
// ordinary memory; the views draw with the CPU directly instead.
#include <filesystem>

namespace kova::framework::render_policy {

// Whether a GPU render node (renderD*) exists under `dri` (normally /dev/dri).
bool gpu_available(const std::filesystem::path& dri = "/dev/dri");

}  // namespace kova::framework::render_policy
