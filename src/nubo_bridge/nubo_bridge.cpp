/*
 * Compiles the script text into the program and hands it out alone or together with the plugin's
 * name.
 */
#include "nubo_bridge/nubo_bridge.hpp"

namespace kova::nubo_bridge {
namespace {

constexpr std::string_view kScript =
#include "nubo_bridge/bridge_script.inc"
    ;

}  // namespace

std::string_view bridge_script() { return kScript; }

framework::plugins::Plugin init() { return {std::string(kPluginName), std::string(kScript)}; }

}  // namespace kova::nubo_bridge
