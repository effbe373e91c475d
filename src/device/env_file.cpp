/*
 * Looks up one key in a file of KEY=value lines by scanning it from top to bottom. Each matching
 * line is trimmed and then unquoted, and nothing is cached between calls.
 */
#include "device/env_file.hpp"

#include <fstream>

namespace kova::device {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Undoes the quoting these files allow: single quotes literal, double quotes with backslash
// escapes, bare words with backslash escapes.
std::string unquote(std::string_view raw) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // Single quotes are tested before the backslash, so a backslash inside them stays literal:
        // 'a\b' keeps all three characters, while "a\"b" becomes a"b.
        if (quote == '\'') {
            if (c == '\'') quote = 0;
            else out += c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            out += raw[++i];
        } else if (quote == '"') {
            if (c == '"') quote = 0;
            else out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> env_file_value(const std::filesystem::path& file, std::string_view key) {
    std::ifstream in(file);
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        std::string_view text = trim(line);
        if (text.empty() || text.front() == '#') continue;
        auto eq = text.find('=');
        if (eq == std::string_view::npos || trim(text.substr(0, eq)) != key) continue;
        // A later assignment of the same key replaces an earlier one, as in a shell. "KEY=" gives
        // empty text, which differs from no value.
        found = unquote(trim(text.substr(eq + 1)));
    }
    return found;
}

}  // namespace kova::device
