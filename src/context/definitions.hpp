#pragma once
// The pieces that context::build() puts together.
#include "context/context.hpp"

namespace kova::context {

std::vector<framework::WindowDefinition> window_definitions();
framework::Capability default_capability();
std::string content_security_policy();

}  // namespace kova::context
