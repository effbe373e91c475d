#include "context/context.hpp"

namespace kova::context {

const Package& package() {
    static const Package value{"KovaDesktop", KOVA_VERSION, "com.kova.desktop"};
    return value;
}

}  // namespace kova::context
