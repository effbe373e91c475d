// Reading and normalising the page's notification payload.
#include "native/notification/notification.hpp"

#include "lib/command_args.hpp"

#include <algorithm>
#include <string_view>

namespace kova::native::notification {
namespace {

// Unicode White_Space: ASCII blanks, next line, no-break, ogham, the typographic spaces, line and
// paragraph separators, narrow no-break, medium mathematical and ideographic space.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point of a well-formed UTF-8 sequence of `len` bytes.
char32_t decode(std::string_view s) {
    auto b = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(s[i])); };
    switch (s.size()) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

std::string trim(std::string_view s) {
    while (!s.empty()) {
        std::size_t len = std::min(sequence_length(static_cast<unsigned char>(s.front())), s.size());
        if (!is_space(decode(s.substr(0, len)))) break;
        s.remove_prefix(len);
    }
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
        if (!is_space(decode(s.substr(start)))) break;
        s.remove_suffix(s.size() - start);
    }
    return std::string(s);
}

std::optional<std::string> normalize_optional_id(const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    std::string trimmed = trim(*id);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

Error reader_error(const std::string& reason) {
    return error("invalid args `payload` for command `show_message_notification`: " + reason);
}

Result<std::string> required_text(const Json& payload, const char* key) {
    auto it = payload.find(key);
    if (it == payload.end()) return reader_error(std::string("missing field `") + key + "`");
    if (!it->is_string()) return reader_error("invalid type: " + lib::describe_json_value(*it) + ", expected a string");
    return it->get<std::string>();
}

Result<std::optional<std::string>> optional_text(const Json& payload, const char* key) {
    auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return reader_error("invalid type: " + lib::describe_json_value(*it) + ", expected a string");
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

Result<NormalizedMessageNotification> read_message_notification(const Json& payload) {
    auto title = required_text(payload, "title");
    if (!title) return Error{title.error()};
    auto body = required_text(payload, "body");
    if (!body) return Error{body.error()};
    auto room_id = optional_text(payload, "roomId");
    if (!room_id) return Error{room_id.error()};
    auto message_id = optional_text(payload, "messageId");
    if (!message_id) return Error{message_id.error()};
    return NormalizedMessageNotification{*title, *body, *room_id, *message_id};
}

NormalizedMessageNotification normalize_message_notification(NormalizedMessageNotification raw) {
    NormalizedMessageNotification n;
    n.title = trim(raw.title);
    if (n.title.empty()) n.title = "KovaDesktop";
    n.body = trim(raw.body);
    if (n.body.empty()) n.body = "你有一則新消息";
    n.room_id = normalize_optional_id(raw.room_id);
    n.message_id = normalize_optional_id(raw.message_id);
    return n;
}

std::optional<Json> click_payload(const NormalizedMessageNotification& notification) {
    auto room_id = normalize_optional_id(notification.room_id);
    if (!room_id) return std::nullopt;
    Json payload = {{"roomId", *room_id}};
    if (auto message_id = normalize_optional_id(notification.message_id)) payload["messageId"] = *message_id;
    return payload;
}

}  // namespace kova::native::notification
