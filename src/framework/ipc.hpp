#pragma once
// The command channel's checks and routing, shared by both transports (the scheme request and
// the script-message fallback): invoke key, caller, capability, then the program's handler.
#include "framework/capability.hpp"
#include "framework/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova::framework::ipc {

// Delivers the one answer of a call; may be called from any thread.
using Answer = std::function<void(Result<Json>)>;

// A call's argument object as JSON text. The scheme transport leaves a request's body where
// WebKit keeps it and reads it where the command runs: a batch of several megabytes is then not
// copied on the GTK thread while other calls wait there. Text already at hand is kept as it is.
class Body {
public:
    Body(std::string text = {}) : text_(std::move(text)) {}
    Body(const char* text) : text_(text) {}
    static Body read_later(std::function<std::string()> read) {
        Body body;
        body.read_ = std::move(read);
        return body;
    }
    // The text, read on the first call (on the calling thread).
    const std::string& text() {
        if (read_) {
            text_ = read_();
            read_ = nullptr;
        }
        return text_;
    }

private:
    std::string text_;
    std::function<std::string()> read_;
};

// The program's commands: takes the call and returns true when it knows the name. `body` is the
// call's argument text, still unread and unparsed: the handler reads it with parse_arguments
// where the command runs, so a large body is neither copied nor parsed on the GTK thread.
using CommandHandler = std::function<bool(const std::string& name, Body body, const std::string& window, Answer)>;

struct Call {
    std::string command;
    Body body;  // the argument object as JSON text
    std::string key;
};

// The argument object of a call; empty text gives an empty object. Text that is not JSON, or
// breaks the nesting and size bounds, is an error naming the command.
Result<Json> parse_arguments(std::string_view command, const std::string& body);

// Where a call came from, as seen natively.
struct Caller {
    std::optional<std::string> window;  // label of the application window whose view sent it
    bool app_origin_top_frame = false;  // the sender is that view's top frame at the app origin
};

void configure(Capability capability, CommandHandler handler);

// True when `key` is this run's invoke key. A transport checks it before it reads anything
// else of a call, so a refused call costs nothing that outlives it.
bool key_matches(std::string_view key);

// Writes the standard-error line of a call refused for its key, a few a second at most.
void report_wrong_key(std::string_view command);

// Checks and routes one call. A wrong key is reported and returns false: the transport refuses
// that call at once, without an answer. Otherwise `answer` is called exactly once, now or later.
bool handle(Call call, const Caller& caller, Answer answer);

// A command name as it may appear in a log line: printable ASCII kept, other bytes as \xNN,
// cut after 64 bytes.
std::string printable_name(std::string_view name);

}  // namespace kova::framework::ipc
