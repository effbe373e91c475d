#pragma once
// The statement operations behind the database commands: each checks a connection out of the
// active pool, turns foreign-key enforcement off on it, and runs the first statement of `sql`.
#include "framework/result.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kova::db {

struct BatchStatement {
    std::string sql;
    Json params;  // array
};

// How `query` answers its rows: as objects, or as {"columns": [names], "rows": [[values]]} with the
// names once and each row's values in their order. A large answer is a third smaller that way, and
// the page reads it faster than the same rows as objects.
enum class RowShape { Objects, Columns };

// All rows (keys in byte order), in the order SQLite returns them.
Result<Json> query(const std::string& sql, const Json& params, RowShape shape = RowShape::Objects);

// The first row object, or null; every row is still read.
Result<Json> query_one(const std::string& sql, const Json& params);

// Every statement's rows in the columns shape, in order, all read in one transaction (one view of the
// file). The first failing statement ends it: "Statement <index>: <reason>".
Result<Json> query_all(const std::vector<BatchStatement>& statements);

// SQLite's count of rows changed by the statement.
Result<std::int64_t> execute(const std::string& sql, const Json& params);

// All statements in one deferred transaction: either every one of them takes effect or none.
Status execute_batch(const std::vector<BatchStatement>& statements);

// A batch's transaction kept open from one call to the next, so that a batch that arrives in parts
// is written part by part while the rest is still on its way, and committed with its last part.
// Each statement text is prepared once for the whole batch. Whatever fails rolls everything back;
// a transaction dropped while still open is rolled back too.
class OpenBatch {
public:
    // Checks a connection out and begins the transaction ("Transaction start failed: ...").
    static Result<std::unique_ptr<OpenBatch>> begin();
    ~OpenBatch();
    OpenBatch(const OpenBatch&) = delete;
    OpenBatch& operator=(const OpenBatch&) = delete;

    // Runs the statements in order; at the first failure rolls back ("Batch execute failed: ...").
    Status run(const std::vector<BatchStatement>& statements);
    // Commits ("Transaction commit failed: ...", after a rollback if still open).
    Status commit();
    void rollback();
    bool is_open() const { return open_; }

private:
    struct State;
    explicit OpenBatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    bool open_ = true;
};

}  // namespace kova::db
