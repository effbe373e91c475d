#include "http/headers.hpp"

#include "http/allow_list.hpp"

#include <algorithm>
#include <array>

namespace kova::http {
namespace {

bool is_token_char(unsigned char c) {
    static constexpr std::string_view kSeparators = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSeparators.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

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

std::string_view trim_space(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

Result<HeaderList> build_request_headers(const Json& headers) {
    HeaderList list;
    for (const auto& [name, value] : headers.items()) {
        if (!is_token(name)) return error("Invalid HTTP header name " + name + ": invalid HTTP header name");
        const std::string& text = value.get_ref<const std::string&>();
        if (!is_sendable_value(text)) return error("Invalid HTTP header value for " + name + ": failed to parse header value");
        std::string key = lower_ascii(name);
        auto same = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
        if (same != list.end())
            same->second = text;
        else
            list.emplace_back(std::move(key), text);
    }
    return list;
}

void drop_credentials(HeaderList& headers) {
    static constexpr std::array<std::string_view, 4> kCredentials{"authorization", "satoken", "x-tenant-id", "cookie"};
    std::erase_if(headers, [](const auto& entry) {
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
    std::string_view value = trim_space(line.substr(colon + 1));
    if (!is_visible_ascii(value)) return;
    values_[lower_ascii(name)] = std::string(value);
}

std::string ResponseHeaders::content_type() const {
    auto it = values_.find("content-type");
    return it == values_.end() ? std::string() : it->get<std::string>();
}

}  // namespace kova::http
