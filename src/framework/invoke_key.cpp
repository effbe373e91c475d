/*
 * Draws a random key once per run, hands out that same string, and compares two keys without
 * stopping at the first difference.
 */
#include "framework/invoke_key.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace kova::framework::invoke_key {

std::string random_hex() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so each round continues behind those
    // already filled.
    while (filled < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) throw std::runtime_error("no randomness for a key");
        filled += std::size_t(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (auto b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

const std::string& current() {
    static const std::string key = random_hex();
    return key;
}

bool matches(std::string_view expected, std::string_view given) {
    // The length goes in first because the loop runs over `expected` alone: "ab" against "abc"
    // would show no difference there.
    unsigned char diff = expected.size() == given.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
    return diff == 0;
}

}  // namespace kova::framework::invoke_key
