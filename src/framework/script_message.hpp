#pragma once
// Reading the messages that pages post to a script-message handler and the text of their answers.
// Main loop only.
#include "framework/result.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace kova::framework::script_message {

// A text property of the message object; nullopt when the message is no object or the property no text.
std::optional<std::string> text_property(JSCValue* message, const char* name);

// The answer as the page reads it: {"ok": true, "value": ...} or {"ok": false, "error": ...}.
std::string envelope(const Result<Json>& result);

}  // namespace kova::framework::script_message
