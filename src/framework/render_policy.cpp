/*
 * Judges by entry names alone; no device is opened.
 */
#include "framework/render_policy.hpp"

#include <system_error>

namespace kova::framework::render_policy {

bool gpu_available(const std::filesystem::path& dri) {
    std::error_code ec;
    // A missing or unreadable folder sets ec, giving false instead of an exception.
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace kova::framework::render_policy
