/*
 * Scans the raw text once for size and bracket depth, with a counter and two flags as its whole
 * state, and passes it to the JSON parser only when both limits hold. Parser exceptions end here
 * and become error results.
 */
#include "framework/json_bounds.hpp"

namespace kova::framework::json_bounds {

std::optional<std::string> check(std::string_view text, const Limits& limits) {
    if (text.size() > limits.max_bytes)
        return "JSON text larger than " + std::to_string(limits.max_bytes) + " bytes";
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // A backslash covers just the next character: in "a\"[" the inner quote does not end
            // the string, so the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                // Counted first, then compared: with a limit of 2, "[[" passes and "[[[" is
                // refused at the third bracket.
                if (++depth > limits.max_depth)
                    return "JSON nested deeper than " + std::to_string(limits.max_depth) + " levels";
                break;
            case ']':
            case '}':
                // A stray closing bracket must not wrap the unsigned counter; the parser refuses
                // such text later.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return std::nullopt;
}

Result<Json> parse(std::string_view text, const Limits& limits) {
    if (auto broken = check(text, limits)) return error(*broken);
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        return error(std::string("invalid JSON: ") + e.what());
    }
}

}  // namespace kova::framework::json_bounds
