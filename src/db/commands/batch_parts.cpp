#include "db/commands/batch_parts.hpp"

#include "lib/command_args.hpp"

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>

namespace kova::db::batch_parts {
namespace {

// A page that reloads half-way leaves its batch unfinished: only the newest few are kept.
constexpr std::size_t kMostUnfinished = 4;
constexpr std::uint64_t kMostParts = 4096;
constexpr std::size_t kLongestId = 64;

struct Unfinished {
    std::string id;
    std::uint64_t count;
    std::vector<std::optional<std::vector<BatchStatement>>> parts;
};

struct Store {
    std::mutex mutex;
    std::list<Unfinished> batches;  // oldest first
};

Store& store() {
    static Store value;
    return value;
}

std::list<Unfinished>::iterator find(std::list<Unfinished>& batches, const std::string& id) {
    return std::find_if(batches.begin(), batches.end(), [&](const Unfinished& b) { return b.id == id; });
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
    if (count == value.end() || !count->is_number_unsigned() || count->get<std::uint64_t>() == 0 ||
        count->get<std::uint64_t>() > kMostParts)
        return error("`count` must be a whole number from 1 to " + std::to_string(kMostParts));
    if (index == value.end() || !index->is_number_unsigned() || index->get<std::uint64_t>() >= count->get<std::uint64_t>())
        return error("`index` must be a whole number below `count`");
    return Part{id->get<std::string>(), index->get<std::uint64_t>(), count->get<std::uint64_t>()};
}

Result<Outcome> add(const Part& part, std::vector<BatchStatement> statements) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto batch = find(s.batches, part.id);
    if (batch != s.batches.end() && batch->count != part.count) {
        s.batches.erase(batch);
        return error("batch " + part.id + " was sent with two different part counts");
    }
    if (batch == s.batches.end()) {
        if (s.batches.size() >= kMostUnfinished) s.batches.pop_front();
        batch = s.batches.insert(s.batches.end(), Unfinished{part.id, part.count, {}});
        batch->parts.resize(part.count);
    }
    batch->parts[part.index] = std::move(statements);
    if (part.index + 1 < part.count) return Outcome{};

    Unfinished done = std::move(*batch);
    s.batches.erase(batch);
    Outcome outcome{true, {}};
    for (std::uint64_t i = 0; i < done.parts.size(); ++i) {
        if (!done.parts[i]) return error("batch " + part.id + " is missing part " + std::to_string(i) + "; nothing was written");
        auto& statements_of_part = *done.parts[i];
        outcome.statements.insert(outcome.statements.end(), std::make_move_iterator(statements_of_part.begin()),
                                  std::make_move_iterator(statements_of_part.end()));
    }
    return outcome;
}

void drop(const std::string& id) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (auto batch = find(s.batches, id); batch != s.batches.end()) s.batches.erase(batch);
}

void forget_all() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.batches.clear();
}

}  // namespace kova::db::batch_parts
