/*
 * Typed reading of one call's JSON arguments, where each reader looks its key up, checks the JSON
 * kind and converts. A failure leaves as a thrown ArgumentError, so a command body can read its
 * arguments in a row without testing each one. The optional readers treat absent and null alike
 * and then hand over to the strict reader, so a present value of the wrong kind still fails. The
 * arguments are held by reference and must outlive the reader.
 */
#include "lib/command_args.hpp"

#include <cmath>
#include <limits>

namespace kova::lib {

std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        // Dumping the text as a JSON string again adds the quotes and escapes, so a line break
        // inside it shows as \n in the error.
        case Json::value_t::string: return "string " + Json(value.get<std::string>()).dump();
        case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

CommandArgs::CommandArgs(std::string_view command, const Json& args) : command_(command), args_(args) {}
// Chosen for arguments that are not const; the kept pointer is what later lets take_array move a
// value out.
CommandArgs::CommandArgs(std::string_view command, Json& args) : command_(command), args_(args), movable_(&args) {}

const Json* CommandArgs::find(std::string_view key) const {
    // Arguments that are not an object count as having no keys, so a required key is reported as
    // missing and an optional one as absent.
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(std::string(key));
    return it == args_.end() ? nullptr : &*it;
}

void CommandArgs::fail(std::string_view key, const std::string& reason) const {
    throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

void CommandArgs::mismatch(std::string_view key, const Json& value, std::string_view expected) const {
    fail(key, "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

const Json& CommandArgs::require(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) fail(key, "command " + command_ + " missing required key " + std::string(key));
    return *value;
}

const Json& CommandArgs::value(std::string_view key) const { return require(key); }

std::string CommandArgs::string(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_string()) mismatch(key, value, "a string");
    return value.get<std::string>();
}

std::optional<std::string> CommandArgs::optional_string(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return string(key);
}

const Json& CommandArgs::array_ref(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_array()) mismatch(key, value, "a sequence");
    return value;
}

Json CommandArgs::array(std::string_view key) const { return array_ref(key); }

// Moving leaves null behind under the key, so each key can be taken once: a second read of it
// would fail as "invalid type: null, expected a sequence". With const arguments it falls back to a
// copy.
Json CommandArgs::take_array(std::string_view key) const {
    if (movable_ == nullptr) return array(key);
    (void)array_ref(key);
    // The check before this line has proved that the key exists, so the operator[] finds it and
    // does not insert a new entry.
    return std::move((*movable_)[std::string(key)]);
}

const Json* CommandArgs::optional_value(std::string_view key) const {
    const Json* value = find(key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

std::optional<Json> CommandArgs::optional_array(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return array(key);
}

Json CommandArgs::object(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_object()) mismatch(key, value, "a map");
    return value;
}

// The JSON parser stores non-negative whole numbers as unsigned, so both kinds are handled: -3
// comes back directly, 5 passes the range check first, and 9223372036854775808 is one too large
// and fails as an invalid value. 5.0 is a float and fails as an invalid type.
std::int64_t CommandArgs::integer(std::string_view key) const {
    const Json& value = require(key);
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
        fail(key, "invalid value: " + describe_json_value(value) + ", expected i64");
    }
    mismatch(key, value, "i64");
}

std::optional<std::int64_t> CommandArgs::optional_integer(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return integer(key);
}

std::uint64_t CommandArgs::unsigned_integer(std::string_view key) const {
    const Json& value = require(key);
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // is_number_integer is also true for unsigned values, which have returned by now, so only
    // signed ones get here; -1 fails as an invalid value, expected u64.
    if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
        fail(key, "invalid value: " + describe_json_value(value) + ", expected u64");
    }
    mismatch(key, value, "u64");
}

std::optional<std::uint64_t> CommandArgs::optional_unsigned_integer(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return unsigned_integer(key);
}

// Whole numbers are accepted too, so 5 reads as 5.0; integers beyond 2^53 may be rounded.
double CommandArgs::number(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_number()) mismatch(key, value, "f64");
    return value.get<double>();
}

bool CommandArgs::boolean(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_boolean()) mismatch(key, value, "a boolean");
    return value.get<bool>();
}

}  // namespace kova::lib
