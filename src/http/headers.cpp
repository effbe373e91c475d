/*
 * Filters headers in both directions. Request headers are checked and gathered into a list with
 * lower-case names, which drop_credentials later thins by exact comparison. Response lines arrive
 * one at a time in ResponseHeaders, which keeps the acceptable ones and starts over at each status
 * line. A bad request header is an error for the caller, while a bad response header is left out.
 */
#include "http/headers.hpp"

#include "http/text.hpp"

#include <algorithm>
#include <array>

namespace kova::http {
namespace {

// Tab and 0x20-0xFF except DEL: anything that cannot end or split a header line.
bool is_sendable_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c != 0x7F);
    });
}

// Tab and visible ASCII with space: the only values the page is given.
bool is_visible_ascii(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c <= 0x7E);
    });
}

}  // namespace

Result<HeaderList> build_request_headers(const Json& headers) {
    HeaderList list;
    for (const auto& [name, value] : headers.items()) {
        if (!is_token(name)) return error("Invalid HTTP header name " + name + ": invalid HTTP header name");
        // get_ref throws on a value that is not a string, so the values must have been checked
        // when the command was read.
        const std::string& text = value.get_ref<const std::string&>();
        if (!is_sendable_value(text)) return error("Invalid HTTP header value for " + name + ": failed to parse header value");
        std::string key = lower_ascii(name);
        // Searching by the lowered key lets "X-Id" and "x-id" share one entry, which keeps its
        // first position.
        auto same = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
        if (same != list.end())
            same->second = text;
        else
            list.emplace_back(std::move(key), text);
    }
    return list;
}

void drop_credentials(HeaderList& headers) {
    static constexpr std::array<std::string_view, 5> kCredentials{"authorization", "proxy-authorization", "satoken",
                                                                  "x-tenant-id", "cookie"};
    std::erase_if(headers, [](const auto& entry) {
        // The names here must be lower case, as the list's keys are.
        return std::find(kCredentials.begin(), kCredentials.end(), entry.first) != kCredentials.end();
    });
}

void ResponseHeaders::add_line(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        values_ = Json::object();
        return;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;  // blank end-of-headers line or an obsolete folded line
    std::string_view name = line.substr(0, colon);
    if (!is_token(name)) return;
    // The raw line still ends in its line break, which has to go before the visible-ASCII check.
    std::string_view value = trim_whitespace(line.substr(colon + 1));
    if (!is_visible_ascii(value)) return;
    // A repeated name keeps the value of its last accepted line.
    values_[lower_ascii(name)] = std::string(value);
}

std::string ResponseHeaders::content_type() const {
    auto it = values_.find("content-type");
    return it == values_.end() ? std::string() : it->get<std::string>();
}

}  // namespace kova::http
