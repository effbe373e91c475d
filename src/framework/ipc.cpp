/*
 * Decides what becomes of a page's command call. The key is compared first, then the sender must
 * be the top frame of an application window. After that, names starting with "plugin:" need a
 * capability grant and go to the built-in page commands, while other names go to the configured
 * handler. Capability and handler sit in one mutex-guarded object that calls copy from, and calls
 * dropped for their key are reported through a shared line budget.
 */
#include "framework/ipc.hpp"

#include "framework/executors.hpp"
#include "framework/invoke_key.hpp"
#include "framework/json_bounds.hpp"
#include "framework/page_commands.hpp"
#include "framework/rate_budget.hpp"

#include <cstdio>
#include <mutex>

namespace kova::framework::ipc {
namespace {

struct Config {
    std::mutex mutex;
    Capability capability;
    CommandHandler handler;
};

Config& config() {
    static Config value;
    return value;
}

Error not_allowed(const std::string& command) { return error("Command " + command + " not allowed by ACL"); }

// A frame that floods the channel with guessed keys must not flood standard error with it.
struct WrongKeyLines {
    std::mutex mutex;
    RateBudget budget{5, std::chrono::seconds(1)};
};

WrongKeyLines& wrong_key_lines() {
    static WrongKeyLines value;
    return value;
}

}  // namespace

std::string printable_name(std::string_view name) {
    static constexpr std::size_t kLongest = 64;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < name.size() && i < kLongest; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // The backslash is escaped too, so a name holding the four characters \x41 cannot be
        // mistaken for an escaped byte; a newline comes out as \x0a.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // The cut counts bytes of the name, not of the output: 64 escaped bytes give 256 characters,
    // plus the dots.
    if (name.size() > kLongest) out += "...";
    return out;
}

Result<Json> parse_arguments(std::string_view command, const std::string& body) {
    if (body.empty()) return Json::object();
    auto parsed = json_bounds::parse(body);
    if (!parsed) return error("invalid args for command `" + std::string(command) + "`: " + parsed.error());
    return parsed;
}

void configure(Capability capability, CommandHandler handler) {
    auto& c = config();
    std::lock_guard lock(c.mutex);
    c.capability = std::move(capability);
    c.handler = std::move(handler);
}

bool key_matches(std::string_view key) { return invoke_key::matches(invoke_key::current(), key); }

void report_wrong_key(std::string_view command) {
    auto& lines = wrong_key_lines();
    std::size_t held_back = 0;
    {
        // The lock covers the budget alone; writing to standard error, which may block, happens
        // after it is released.
        std::lock_guard lock(lines.mutex);
        if (!lines.budget.take(RateBudget::Clock::now(), held_back)) return;
    }
    if (held_back > 0)
        std::fprintf(stderr, "[kova-ipc] %zu more calls with a wrong invoke key were dropped without a line\n", held_back);
    std::fprintf(stderr, "[kova-ipc] dropped a call of %s with a wrong invoke key\n", printable_name(command).c_str());
}

bool handle(Call call, const Caller& caller, Answer answer) {
    if (!key_matches(call.key)) {
        report_wrong_key(call.command);
        return false;
    }
    if (!caller.window || !caller.app_origin_top_frame) {
        answer(not_allowed(call.command));
        return true;
    }
    // Copied out under one lock, so both come from the same configure call and the mutex is free
    // again while the command runs. A handler that itself led to configure would otherwise wait on
    // its own call.
    Capability capability;
    CommandHandler handler;
    {
        auto& c = config();
        std::lock_guard lock(c.mutex);
        capability = c.capability;
        handler = c.handler;
    }
    if (call.command.rfind("plugin:", 0) == 0) {
        if (!grants(capability, *caller.window, call.command)) {
            answer(not_allowed(call.command));
            return true;
        }
        // The body is read after the grant, so a refused call never has its text fetched or
        // parsed.
        auto args = parse_arguments(call.command, call.body.text());
        if (!args) {
            answer(Error{args.error()});
            return true;
        }
        // Takes a copy of `answer`, which leaves this one usable when the command is not a
        // deferred one.
        if (page_commands::run_deferred(call.command, *args, *caller.window, answer)) return true;
        auto result = page_commands::run(call.command, *args, *caller.window);
        // A granted name missing from the command table gets the same text as a refused one.
        answer(result ? std::move(*result) : Result<Json>(not_allowed(call.command)));
        return true;
    }
    std::string name = call.command;
    // A handler that returns true has taken over the duty to answer; false, or no handler
    // configured, leaves it here.
    if (!handler || !handler(name, std::move(call.body), *caller.window, answer))
        answer(error("Command " + name + " not found"));
    return true;
}

}  // namespace kova::framework::ipc
