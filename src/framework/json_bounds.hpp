#pragma once
// Every JSON text that reaches the shell from a page is read through here. The JSON library
// copies and writes values recursively, so a text nested deep enough would overflow the stack
// before any check of ours ran; the nesting and the size are therefore checked on the raw text
// first, without recursion, and a text over either bound is refused with a plain reason.
#include "framework/result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kova::framework::json_bounds {

struct Limits {
    std::size_t max_depth = 128;             // arrays and objects inside one another
    std::size_t max_bytes = 32u << 20;       // the whole text
};

// The reason a text breaks the limits, or nothing when it keeps them. Looks only at the
// brackets outside strings, so it never fails on text that is not JSON at all.
std::optional<std::string> check(std::string_view text, const Limits& limits = {});

// Checks the limits, then parses. Errors: the limit broken, or "invalid JSON: " and the
// parser's reason.
Result<Json> parse(std::string_view text, const Limits& limits = {});

}  // namespace kova::framework::json_bounds
