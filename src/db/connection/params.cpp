/*
 * Converts JSON parameters into SQLite values and binds them by position. json_to_sql picks the
 * value by JSON type, with a special object form that carries text as base64; bind_params then
 * checks the count and binds each value without copying text.
 */
#include "db/connection/params.hpp"

#include "db/connection/codec.hpp"

#include <nlohmann/json.hpp>

namespace kova::db {
namespace {

// nlohmann::json keeps object keys in std::map order, which for std::string is byte order.
std::string compact_sorted_json(const Json& value) {
    // Bytes that are not valid UTF-8 become the replacement character; by default dump would throw
    // on them.
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The decoded text of a text-parameter wrapper, or nothing when `object` is not a valid one.
std::optional<std::string> unwrap_text(const Json& object) {
    // {"__kovaDbParam":"string","encoding":"base64","value":"aGk="} gives "hi". A mismatch is no
    // error: json_to_sql then stores the object as JSON text.
    const Json* kind = member(object, "__kovaDbParam");
    if (!kind || !kind->is_string() || kind->get_ref<const std::string&>() != "string") return std::nullopt;
    const Json* encoding = member(object, "encoding");
    if (!encoding || !encoding->is_string() || encoding->get_ref<const std::string&>() != "base64") return std::nullopt;
    const Json* value = member(object, "value");
    if (!value || !value->is_string()) return std::nullopt;
    auto bytes = decode_base64(value->get_ref<const std::string&>());
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

SqlValue json_to_sql(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return std::int64_t(value.get<bool>() ? 1 : 0);
        case Json::value_t::number_integer: return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            // 9223372036854775807 is the last value kept as an integer; one more becomes a double
            // and may lose its exact digits.
            if (u <= std::uint64_t(INT64_MAX)) return std::int64_t(u);
            return static_cast<double>(u);
        }
        case Json::value_t::number_float: return value.get<double>();
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::array: return compact_sorted_json(value);
        case Json::value_t::object:
            if (auto text = unwrap_text(value)) return std::move(*text);
            return compact_sorted_json(value);
        default: return std::monostate{};
    }
}

std::vector<SqlValue> json_to_sql_params(const Json& params) {
    std::vector<SqlValue> values;
    values.reserve(params.size());
    for (const auto& param : params) values.push_back(json_to_sql(param));
    return values;
}

Status bind_params(sqlite3_stmt* stmt, const std::vector<SqlValue>& values) {
    // A null statement counts as having no parameters, so only an empty list passes and the loop
    // does not run.
    const int expected = stmt ? sqlite3_bind_parameter_count(stmt) : 0;
    if (values.size() != std::size_t(expected))
        return error("wrong number of parameters: got " + std::to_string(values.size()) + ", expected " +
                     std::to_string(expected));
    // SQLite numbers parameters from 1, the vector from 0.
    for (int i = 0; i < expected; ++i) {
        const SqlValue& v = values[std::size_t(i)];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (auto* n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, i + 1, *n);
        } else if (auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        } else {
            const auto& text = std::get<std::string>(v);
            // SQLITE_STATIC makes SQLite keep the pointer, so the values must stay alive and
            // unchanged while the statement uses them. The explicit length keeps text after a NUL.
            rc = sqlite3_bind_text64(stmt, i + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) return error(sqlite3_errstr(rc));
    }
    return ok_status();
}

}  // namespace kova::db
