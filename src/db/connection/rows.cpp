/*
 * Turns the current row of an SQLite statement into JSON. A caller takes one row_layout for a
 * result and passes it to read_row or read_row_values for each row, so the names are sorted once
 * and not per row. Both read through column_value, so a value looks the same in either shape. A
 * layout holds column positions, so it fits only the statement it was taken from.
 */
#include "db/connection/rows.hpp"

#include "db/connection/codec.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kova::db {
namespace {

Json column_value(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, column);
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(stmt, column);
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case SQLITE_TEXT: {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            // The byte count is asked for after the text, so it measures the UTF-8 form; using it
            // rather than a terminator keeps text with a zero byte inside whole.
            std::string_view text(data ? data : "", std::size_t(sqlite3_column_bytes(stmt, column)));
            return is_valid_utf8(text) ? Json(std::string(text)) : Json(nullptr);
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            std::size_t size = std::size_t(sqlite3_column_bytes(stmt, column));
            // SQLite returns a null pointer for a zero-length BLOB, which is read here as an empty
            // view.
            return encode_base64(std::string_view(data ? data : "", data ? size : 0));
        }
        default: return nullptr;
    }
}

}  // namespace

RowLayout row_layout(sqlite3_stmt* stmt) {
    RowLayout layout;
    const int count = stmt ? sqlite3_column_count(stmt) : 0;
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        layout.emplace_back(name ? name : "", i);
    }
    // Sorting by name, then by position from the right, puts the rightmost of equal names first.
    std::stable_sort(layout.begin(), layout.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    // std::unique keeps the first of each run: SELECT a, b, a sorts to (a,2), (a,0), (b,1) and
    // leaves (a,2), (b,1).
    layout.erase(std::unique(layout.begin(), layout.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 layout.end());
    return layout;
}

Json read_row(sqlite3_stmt* stmt, const RowLayout& layout) {
    Json row = Json::object();
    // The layout's names are unique and sorted already: append without the per-key lookup.
    auto& members = static_cast<Json::object_t::Container&>(row.get_ref<Json::object_t&>());
    members.reserve(layout.size());
    for (const auto& [name, column] : layout) members.emplace_back(name, column_value(stmt, column));
    return row;
}

Json read_row_values(sqlite3_stmt* stmt, const RowLayout& layout) {
    Json values = Json::array();
    auto& items = values.get_ref<Json::array_t&>();
    items.reserve(layout.size());
    for (const auto& entry : layout) items.push_back(column_value(stmt, entry.second));
    return values;
}

}  // namespace kova::db
