/*
 * Flattens a failure and its causes into one line; without causes, nothing follows the text.
 */
#include "http/error_chain.hpp"

namespace kova::http {

std::string format_error_chain(std::string_view context, const ChainedError& error) {
    std::string out = std::string(context) + ": " + error.text;
    for (const auto& cause : error.causes) out += "; caused by: " + cause;
    return out;
}

}  // namespace kova::http
