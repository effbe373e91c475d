#pragma once
// The web build packed into the program (the table is generated at build time).
#include "framework/assets.hpp"

namespace kova::context {

framework::assets::Table packed_assets();

}  // namespace kova::context
