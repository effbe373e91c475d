/*
 * Holds the package information in one shared constant and assembles the whole Context from the
 * pieces defined elsewhere.
 */
#include "context/assets.hpp"
#include "context/definitions.hpp"

namespace kova::context {

const Package& package() {
    static const Package value{"KovaDesktop", KOVA_VERSION, "com.kova.desktop"};
    return value;
}

Context build() {
    return Context{package(), window_definitions(), default_capability(), packed_assets(), content_security_policy()};
}

}  // namespace kova::context
