/*
 * Keeps at most one multi-part batch open, together with a queue of writes that wait for it to
 * end. Both live in one process-wide Store behind a single mutex, which every public function
 * except read_part takes. write() begins, extends or commits the transaction for a part that
 * read_part has parsed. must_wait tells a caller whether to queue its write with hold, and
 * released hands the queue back once no batch is open.
 */
#include "db/commands/batch_parts.hpp"

#include "lib/command_args.hpp"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace kova::db::batch_parts {
namespace {

constexpr std::uint64_t kMostParts = 4096;
constexpr std::size_t kLongestId = 64;

using Clock = std::chrono::steady_clock;

struct Open {
    std::string id;
    std::uint64_t count = 0;
    std::uint64_t next = 0;  // index of the part expected next
    std::unique_ptr<OpenBatch> transaction;
    Clock::time_point last_part;
};

struct Store {
    std::mutex mutex;
    std::optional<Open> open;
    std::deque<std::function<void()>> held;
};

Store& store() {
    static Store value;
    return value;
}

std::string missing(const std::string& id, std::uint64_t index) {
    return "batch " + id + " is missing part " + std::to_string(index) + "; nothing was written";
}

// Ends the open batch without writing it; the caller holds the lock.
void roll_back(Store& s) {
    if (!s.open) return;
    s.open->transaction->rollback();
    s.open.reset();
}

}  // namespace

Result<Part> read_part(const Json& value) {
    if (!value.is_object()) return error("invalid type: " + lib::describe_json_value(value) + ", expected a map");
    auto id = value.find("id");
    auto index = value.find("index");
    auto count = value.find("count");
    if (id == value.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > kLongestId)
        return error("`id` must be a text of 1 to " + std::to_string(kLongestId) + " characters");
    // The count is checked before the index, which is measured against it: with a count of 3,
    // indexes 0 to 2 pass. Negative and fractional numbers are not unsigned, so they are refused
    // too.
    if (count == value.end() || !count->is_number_unsigned() || count->get<std::uint64_t>() == 0 ||
        count->get<std::uint64_t>() > kMostParts)
        return error("`count` must be a whole number from 1 to " + std::to_string(kMostParts));
    if (index == value.end() || !index->is_number_unsigned() || index->get<std::uint64_t>() >= count->get<std::uint64_t>())
        return error("`index` must be a whole number below `count`");
    return Part{id->get<std::string>(), index->get<std::uint64_t>(), count->get<std::uint64_t>()};
}

Status write(const Part& part, const std::vector<BatchStatement>& statements) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (part.index == 0) {
        // A batch that never finished (its page went away) gives the lane to the new one.
        roll_back(s);
        auto begun = OpenBatch::begin();
        if (!begun) return Error{begun.error()};
        s.open = Open{part.id, part.count, 0, std::move(*begun), Clock::now()};
    } else if (!s.open || s.open->id != part.id) {
        // A part of some other batch also ends here and leaves the open one untouched. If part 3
        // failed, part 4 is told that part 3 is missing.
        return error(missing(part.id, part.index - 1));
    }
    Open& open = *s.open;
    if (open.count != part.count) {
        roll_back(s);
        return error("batch " + part.id + " was sent with two different part counts");
    }
    if (open.next != part.index) {
        // Copied first because `open` refers into the store and rolling back destroys it. A
        // repeated part fails here as well: with part 2 expected, a second part 1 reports part 2
        // as missing.
        const auto expected = open.next;
        roll_back(s);
        return error(missing(part.id, expected));
    }
    if (auto done = open.transaction->run(statements); !done) {
        s.open.reset();
        return done;
    }
    open.next += 1;
    open.last_part = Clock::now();
    if (open.next < open.count) return ok_status();
    auto committed = open.transaction->commit();
    // The store is emptied whether or not the commit succeeded, so a failed commit shows only in
    // the returned status.
    s.open.reset();
    return committed;
}

bool must_wait(const Json* part) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.open) return false;
    if (part == nullptr || !part->is_object()) return true;
    auto id = part->find("id");
    // Only the id is compared, so the first part of a different batch has to wait too.
    return id == part->end() || !id->is_string() || id->get_ref<const std::string&>() != s.open->id;
}

bool is_open() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.open.has_value();
}

void hold(std::function<void()> write) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.held.push_back(std::move(write));
}

std::vector<std::function<void()>> released() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.open) return {};
    // Moved out under the lock for the caller to run after it is released: a write that calls back
    // into this module while the lock is held would block on the same mutex.
    std::vector<std::function<void()>> writes(std::make_move_iterator(s.held.begin()), std::make_move_iterator(s.held.end()));
    s.held.clear();
    return writes;
}

void drop(const std::string& id) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.open && s.open->id == id) roll_back(s);
}

void forget_all() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    roll_back(s);
}

bool expire_idle(std::chrono::milliseconds limit) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    // Time counts from the end of the last part written, and a silence of exactly `limit` is
    // enough.
    if (!s.open || Clock::now() - s.open->last_part < limit) return false;
    roll_back(s);
    return true;
}

}  // namespace kova::db::batch_parts
