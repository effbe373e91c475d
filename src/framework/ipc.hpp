#pragma once
// The command channel's checks and routing, shared by both transports (the scheme request and
// the script-message fallback): invoke key, caller, capability, then the program's handler.
#include "framework/capability.hpp"
#include "framework/result.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kova::framework::ipc {

// Delivers the one answer of a call; may be called from any thread.
using Answer = std::function<void(Result<Json>)>;

// The program's commands: takes the call and returns true when it knows the name. `body` is the
// call's argument text, still unparsed: the handler reads it with parse_arguments where the
// command runs, so a large body is never parsed on the GTK thread.
using CommandHandler = std::function<bool(const std::string& name, std::string body, const std::string& window, Answer)>;

struct Call {
    std::string command;
    std::string body;  // the argument object as JSON text
    std::string key;
};

// The argument object of a call; text that is empty or not JSON gives an empty object.
Json parse_arguments(const std::string& body);

// Where a call came from, as seen natively.
struct Caller {
    std::optional<std::string> window;  // label of the application window whose view sent it
    bool app_origin_top_frame = false;  // the sender is that view's top frame at the app origin
};

void configure(Capability capability, CommandHandler handler);

// Checks and routes one call. A wrong key writes one line to standard error and returns false:
// that call is never answered. Otherwise `answer` is called exactly once, now or later.
bool handle(Call call, const Caller& caller, Answer answer);

}  // namespace kova::framework::ipc
