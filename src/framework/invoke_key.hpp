#pragma once
// The per-run key that the application's own pages send with every command call.
#include <string>
#include <string_view>

namespace kova::framework::invoke_key {

// 16 random bytes as 32 lower-case hexadecimal digits, fresh at every call.
std::string random_hex();

// A `random_hex` value that stays the same for the whole run.
const std::string& current();

// Compares in time that depends only on the length of `expected`, never on where they differ.
bool matches(std::string_view expected, std::string_view given);

}  // namespace kova::framework::invoke_key
