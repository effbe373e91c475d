#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kova::http {

// A library failure: its display text and the texts of its underlying causes, nearest first.
struct ChainedError {
    std::string text;
    std::vector<std::string> causes;
};

// context + ": " + the error's text, then "; caused by: " + each cause in turn.
std::string format_error_chain(std::string_view context, const ChainedError& error);

}  // namespace kova::http
