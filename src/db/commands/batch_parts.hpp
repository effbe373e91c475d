#pragma once
// A large batch sent in parts. The page sends a batch of thousands of statements as several calls
// so that no single request holds the bridge for long: a read issued meanwhile travels between two
// parts instead of behind the whole body. The first part begins the batch's transaction, each part
// is written as it arrives (while the page still prepares the next), and the last part commits, so
// the batch stays all-or-nothing. Everything here runs on the writing lane.
#include "db/connection/statements.hpp"
#include "framework/result.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kova::db::batch_parts {

struct Part {
    std::string id;       // chosen by the page, the same for every part of one batch
    std::uint64_t index;  // 0 .. count - 1
    std::uint64_t count;
};

// Reads the `part` argument {id, index, count}; the error is the reason it is unusable.
Result<Part> read_part(const Json& value);

// Writes one part inside its batch's transaction: part 0 begins it, the last part commits it.
// Parts must come in order. A part whose batch is not open (an earlier part failed, or the batch
// was abandoned), or one out of order, fails; so does a failing statement. Every failure rolls the
// whole batch back: nothing of it is written.
Status write(const Part& part, const std::vector<BatchStatement>& statements);

// While a batch is open, the writing lane is its own: any other write must wait until the batch
// has ended, or it would either join the batch's transaction or wait for its lock. `part` is the
// call's `part` argument (null when it has none): the open batch's own parts may go on.
bool must_wait(const Json* part);

// Whether a batch in parts is open (begun and not yet committed or rolled back).
bool is_open();

// Keeps a write that must wait; it runs once the batch has ended, in arrival order.
void hold(std::function<void()> write);

// The writes held until now, once no batch is open any more (empty while one is).
std::vector<std::function<void()>> released();

// Rolls back a batch whose part could not be read, so that its later parts are refused.
void drop(const std::string& id);

// Rolls back any open batch (another account's database is being opened).
void forget_all();

// A batch whose page went away (reloaded, closed) between two parts would hold the lane for
// ever: one that has had no part for this long is rolled back.
constexpr std::chrono::milliseconds kIdleLimit{5000};

// Rolls the open batch back if it has had no part for `limit`; answers whether it did.
bool expire_idle(std::chrono::milliseconds limit = kIdleLimit);

}  // namespace kova::db::batch_parts
