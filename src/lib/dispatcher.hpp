#pragma once
// The program's command table: the 34 named commands and the secret store's two, with their
// argument reading, their lane and their body. The framework's bridge hands every accepted page
// call to dispatch().
#include "framework/ipc.hpp"
#include "framework/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova::lib {

// Who sent the call: the label of the window whose top frame made it.
struct Caller {
    std::string window_label;
};

// Delivers the one answer of a call. May be called from any thread, exactly once.
using Reply = std::function<void(Result<Json>)>;

// Where a command's body runs.
enum class Lane {
    Serial,    // one at a time, in arrival order, off the GTK thread (database writes and opens)
    Read,      // database reads: side by side on the connection pool, each on its own snapshot
    Log,       // the log mirror: a lane of its own, in arrival order, never behind a write
    Task,      // the task pool
    Blocking,  // the blocking pool (I/O, child processes, the secret store)
    Network,   // the network pool: requests that may hang until their time limit
};

// Takes the call when `name` is exactly one of the table's names; returns false (and leaves `reply`
// untouched) otherwise, so the bridge answers "Command <name> not found".
// `body` is the argument object's JSON text; it is read and parsed inside the command's lane.
bool dispatch(std::string_view name, framework::ipc::Body body, Caller caller, Reply reply);

// The lane of a known command, for the bridge's diagnostics and for tests.
std::optional<Lane> command_lane(std::string_view name);

// Runs a command's argument reading and body on the calling thread and returns its answer.
// dispatch() uses it inside the command's lane; tests call it directly.
Result<Json> run_command(std::string_view name, const Json& args, const Caller& caller);

}  // namespace kova::lib
