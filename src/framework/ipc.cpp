#include "framework/ipc.hpp"

#include "framework/executors.hpp"
#include "framework/invoke_key.hpp"
#include "framework/page_commands.hpp"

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

}  // namespace

Json parse_arguments(const std::string& body) {
    if (body.empty()) return Json::object();
    Json args = Json::parse(body, nullptr, false);
    return args.is_discarded() ? Json::object() : args;
}

void configure(Capability capability, CommandHandler handler) {
    auto& c = config();
    std::lock_guard lock(c.mutex);
    c.capability = std::move(capability);
    c.handler = std::move(handler);
}

bool handle(Call call, const Caller& caller, Answer answer) {
    if (!invoke_key::matches(invoke_key::current(), call.key)) {
        std::fprintf(stderr, "[kova-ipc] dropped a call of %s with a wrong invoke key\n", call.command.c_str());
        return false;
    }
    if (!caller.window || !caller.app_origin_top_frame) {
        answer(not_allowed(call.command));
        return true;
    }
    Capability capability;
    CommandHandler handler;
    {
        auto& c = config();
        std::lock_guard lock(c.mutex);
        capability = c.capability;
        handler = c.handler;
    }
    if (call.command.rfind("plugin:", 0) == 0) {
        auto result = grants(capability, *caller.window, call.command)
                          ? page_commands::run(call.command, parse_arguments(call.body), *caller.window)
                          : std::nullopt;
        answer(result ? std::move(*result) : Result<Json>(not_allowed(call.command)));
        return true;
    }
    std::string name = call.command;
    if (!handler || !handler(name, std::move(call.body), *caller.window, answer))
        answer(error("Command " + name + " not found"));
    return true;
}

}  // namespace kova::framework::ipc
