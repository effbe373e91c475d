/*
 * Works on single bytes with no state and no locale, so the bytes of non-ASCII UTF-8 characters
 * pass through unchanged and never count as token characters.
 */
#include "http/text.hpp"

#include <algorithm>

namespace kova::http {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
    return out;
}

// The result is a view into the caller's bytes and must not outlive them.
std::string_view trim_whitespace(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_token(std::string_view text) {
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    // all_of holds for an empty range, so empty text has to be refused first.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               kSymbols.find(ch) != std::string_view::npos;
    });
}

}  // namespace kova::http
