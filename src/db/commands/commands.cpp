/*
 * Turns the page's database calls into calls on the connection layer and gives their results as
 * JSON. Reads pass straight through, while writes have their result wrapped: the value from
 * execute for db_execute, null for db_execute_batch. Batch statements are first read from JSON by
 * read_batch_statements, which relies on `sqlTexts` having passed check_batch_sql_texts. db_init
 * ends any batch in parts before it opens a database.
 */
#include "db/commands/commands.hpp"

#include "db/commands/batch_parts.hpp"

#include "db/connection/file_name.hpp"
#include "db/connection/pool.hpp"
#include "lib/command_args.hpp"

namespace kova::db {
namespace {

// Takes the statement's text and parameters out of `item`: a batch of thousands of statements is
// not copied again after it was parsed.
Result<BatchStatement> read_statement(Json& item, const Json* sql_texts) {
    Json* sql = nullptr;
    Json* params = nullptr;
    if (item.is_object()) {
        auto s = item.find("sql");
        auto p = item.find("params");
        if (s == item.end()) return error("missing field `sql`");
        if (p == item.end()) return error("missing field `params`");
        sql = &*s;
        params = &*p;
    } else if (item.is_array()) {
        if (item.size() != 2) return error("invalid length " + std::to_string(item.size()) + ", expected tuple of 2 elements");
        sql = &item[0];
        params = &item[1];
    } else {
        return error("invalid type: " + lib::describe_json_value(item) + ", expected struct BatchStatement");
    }
    // An index counts only when the call sent `sqlTexts`; otherwise a number falls through to the
    // string check and is refused. With two texts, 1 picks the second and 2 is out of range.
    if (sql_texts != nullptr && sql->is_number_unsigned()) {
        auto index = sql->get<std::uint64_t>();
        if (index >= sql_texts->size())
            return error("sql text index " + std::to_string(index) + " is out of range (" + std::to_string(sql_texts->size()) + " texts)");
        if (!params->is_array()) return error("invalid type: " + lib::describe_json_value(*params) + ", expected a sequence");
        // The text is copied, since other statements may use the same index, while the parameters
        // belong to this statement alone and are moved. get<std::string>() throws on anything but
        // a string, so the texts must be checked beforehand.
        return BatchStatement{(*sql_texts)[index].get<std::string>(), std::move(*params)};
    }
    if (!sql->is_string()) return error("invalid type: " + lib::describe_json_value(*sql) + ", expected a string");
    if (!params->is_array()) return error("invalid type: " + lib::describe_json_value(*params) + ", expected a sequence");
    return BatchStatement{std::move(sql->get_ref<std::string&>()), std::move(*params)};
}

}  // namespace

Result<Json> db_init(const std::optional<std::string>& account_id) {
    std::optional<std::string> id;
    // Trimming only decides whether the id is blank; the id itself goes on untrimmed, and a blank
    // one counts as absent.
    if (account_id && !trim_space(*account_id).empty()) id = account_id;
    // Comes before the opening, so the batch is gone even if that fails.
    batch_parts::forget_all();
    if (auto opened = init_db_with_account(id); !opened) return Error{opened.error()};
    // A damaged file replaced while opening is reported once, for the page to tell the user.
    if (auto recovery = take_recovery()) return Json{{"recovered", {{"movedTo", recovery->moved_to}, {"carried", recovery->carried}}}};
    return Json(nullptr);
}

Result<Json> db_query(const std::string& sql, const Json& params, RowShape shape) { return query(sql, params, shape); }

Result<Json> db_query_one(const std::string& sql, const Json& params) { return query_one(sql, params); }

Result<Json> db_query_all(const std::vector<BatchStatement>& statements) { return query_all(statements); }

Result<Json> db_execute(const std::string& sql, const Json& params) {
    auto changed = execute(sql, params);
    if (!changed) return Error{changed.error()};
    return Json(*changed);
}

Result<Json> db_execute_batch(const std::vector<BatchStatement>& statements) {
    if (auto done = execute_batch(statements); !done) return Error{done.error()};
    return Json(nullptr);
}

std::string check_batch_sql_texts(const Json& sql_texts) {
    for (const auto& text : sql_texts)
        if (!text.is_string()) return "invalid type: " + lib::describe_json_value(text) + ", expected a string";
    return {};
}

Result<std::vector<BatchStatement>> read_batch_statements(Json statements, const Json* sql_texts) {
    std::vector<BatchStatement> read;
    read.reserve(statements.size());
    // Each element is used up as it is read, and the first unusable one fails the whole call, so
    // no partial list comes back.
    for (auto& item : statements) {
        auto statement = read_statement(item, sql_texts);
        if (!statement) return Error{statement.error()};
        read.push_back(std::move(*statement));
    }
    return read;
}

}  // namespace kova::db
