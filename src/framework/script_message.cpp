/*
 * Reads string properties out of a page's JavaScript message and writes a command's result as JSON
 * text, with ok telling success from failure.
 */
#include "framework/script_message.hpp"

namespace kova::framework::script_message {

std::optional<std::string> text_property(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    // A missing property arrives as undefined, which the string check turns into nullopt.
    JSCValue* value = jsc_value_object_get_property(message, name);
    std::optional<std::string> out;
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        out = text;
        g_free(text);
    }
    g_object_unref(value);
    return out;
}

std::string envelope(const Result<Json>& result) {
    Json out = result ? Json{{"ok", true}, {"value", *result}} : Json{{"ok", false}, {"error", result.error()}};
    return out.dump();
}

}  // namespace kova::framework::script_message
