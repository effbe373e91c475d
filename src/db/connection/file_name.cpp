/*
 * Turns an account id into a database file name by trimming white space and then walking over the
 * UTF-8 bytes, so that no character outside a small ASCII set reaches the path.
 */
#include "db/connection/file_name.hpp"

namespace kova::db {
namespace {

bool is_kept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Unicode White_Space characters encoded in UTF-8, as a trim of a text trims them.
std::size_t space_length(std::string_view text) {
    static constexpr std::string_view kSpaces[] = {
        "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80",
        "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (auto space : kSpaces)
        if (text.starts_with(space)) return space.size();
    return 0;
}

// Tries tails of one to three bytes, the lengths in the table, and accepts one only if a space
// fills it exactly.
std::size_t trailing_space_length(std::string_view text) {
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n)
        if (space_length(text.substr(text.size() - n)) == n) return n;
    return 0;
}

}  // namespace

// The result points into the argument and is valid only as long as that text.
std::string_view trim_space(std::string_view text) {
    while (std::size_t n = space_length(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

std::string database_file_name(const std::optional<std::string>& account_id) {
    if (!account_id) return "kova.db";
    std::string name = "kova-";
    // For "a/é" the name is "kova-a__.db": the slash gives one '_', and the two bytes of é give
    // one together.
    for (unsigned char c : trim_space(*account_id)) {
        if (is_kept(c)) {
            name += static_cast<char>(c);
        } else if ((c & 0xC0) != 0x80) {
            name += '_';  // one '_' per character: continuation bytes add nothing
        }
    }
    return name + ".db";
}

}  // namespace kova::db
