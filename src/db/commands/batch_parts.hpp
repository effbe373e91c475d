#pragma once
// A large batch sent in parts. The page sends a batch of thousands of statements as several calls
// so that no single request holds the bridge for long: a read issued meanwhile travels between two
// parts instead of behind the whole body. The parts are read as they arrive and kept here; the
// last part writes them all in one transaction, so the batch stays all-or-nothing.
#include "db/connection/statements.hpp"
#include "framework/result.hpp"

#include <cstdint>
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

// Keeps the statements of a part that is not the last one. Answers the statements of the whole
// batch, in part order, once the last part arrives; or an error when a part is missing (it failed
// or never came), in which case nothing of the batch is written.
struct Outcome {
    bool complete = false;
    std::vector<BatchStatement> statements;
};
Result<Outcome> add(const Part& part, std::vector<BatchStatement> statements);

// Drops a batch whose part failed to be read, so its last part is refused.
void drop(const std::string& id);

// Drops every unfinished batch (another account's database is being opened).
void forget_all();

}  // namespace kova::db::batch_parts
