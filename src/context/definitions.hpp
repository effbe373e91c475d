#pragma once
// The pieces that context::build() puts together.
#include "context/context.hpp"

namespace kova::context {

std::vector<framework::WindowDefinition> window_definitions();
framework::Capability default_capability();
std::string content_security_policy();
// The backend origins (space-separated) the pages may connect to; generated from the web build settings.
std::string backend_policy_origins();

}  // namespace kova::context
