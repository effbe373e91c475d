/*
 * Walks a fixed list of step functions over one open SQLite handle, with nothing passed between
 * them but the database itself. Steps probe for tables and columns, or rely on IF EXISTS, and then
 * add, rename, copy or rebuild; new tables take their definition from the schema script. A table
 * the file lacks is usually no error, while a failed statement comes back as a Status and ends the
 * walk. Order matters: tables are renamed before code uses their new names, columns are added
 * before statements read them, and columns known only from the script are filled in last.
 */
#include "db/schema/migrations.hpp"

#include "db/connection/sqlite.hpp"
#include "db/schema/migration_ops.hpp"
#include "db/schema/schema_script.hpp"

#include <string>
#include <string_view>

namespace kova::db {
namespace {

// Reads a Result<bool> into `name`, returning its error from the enclosing function.
#define KOVA_CHECK(name, expr)                       \
    auto name##_result = (expr);                     \
    if (!name##_result) return Error{name##_result.error()}; \
    const bool name = *name##_result

// `table` is the name looked up in the script and `as_name` the name created; they differ only
// when auth_accounts is rebuilt as auth_accounts_v2. The statement says IF NOT EXISTS, so a table
// already called `as_name` keeps its present shape and rows.
Status create_from_script(sqlite3* db, std::string_view table, std::string_view as_name) {
    auto statement = create_table_statement(table, as_name);
    // An unknown name is an error, since the caller would otherwise go on to use a table that was
    // never created.
    if (!statement) return error("the schema script has no table " + std::string(table));
    return run(db, *statement);
}

// Assistants used to be stored as members; they live in their own cache now.
Status move_assistants_out_of_members(sqlite3* db) {
    // The cache table is created before members are looked for, so it exists after this step even
    // in a file without tenant_members.
    if (auto created = create_from_script(db, "tenant_assistant_cache", "tenant_assistant_cache"); !created) return created;
    KOVA_CHECK(members, has_table(db, "tenant_members"));
    if (!members) return ok_status();
    // The SELECT below names these columns, and SQLite rejects the whole statement if one is
    // missing. In a table that had no `type`, the new column is NULL, COALESCE turns it into '',
    // and the row stays as an ordinary member.
    if (auto added = add_columns(db, "tenant_members", R"(
        tenant_id TEXT NOT NULL DEFAULT ''
        service_number_id TEXT
        name TEXT
        avatar_id TEXT
        status TEXT
        type TEXT
        update_time INTEGER)");
        !added)
        return added;
    // member_id is not among the added columns because it supplies assistant_id: a freshly added
    // one would be NULL in every row, and the filter below would copy none of them.
    KOVA_CHECK(member_ids, has_column(db, "tenant_members", "member_id"));
    if (!member_ids) return ok_status();
    // Copy first, delete second: a stop between the two leaves the members in place for the next
    // run, and OR REPLACE lets that run overwrite a copy with the same unique key instead of
    // failing. LOWER makes 'Assistant' match as well as 'assistant'. A complete pass leaves no
    // assistant rows, so the second pass in the sequence finds nothing to copy.
    return run(db, R"(
        INSERT OR REPLACE INTO tenant_assistant_cache
            (tenant_id, service_number_id, assistant_id, name, avatar_id, status, update_time)
        SELECT COALESCE(tenant_id, ''), service_number_id, member_id, name, avatar_id, status, update_time
        FROM tenant_members
        WHERE LOWER(COALESCE(type, '')) = 'assistant'
          AND service_number_id IS NOT NULL AND service_number_id != ''
          AND member_id IS NOT NULL AND member_id != '';
        DELETE FROM tenant_members WHERE LOWER(COALESCE(type, '')) = 'assistant';)");
}

// IF EXISTS on each statement makes this a no-op once the table is gone, so no probe is needed.
Status drop_memos(sqlite3* db) {
    return run(db, "DROP INDEX IF EXISTS idx_memos_status; DROP INDEX IF EXISTS idx_memos_reminder; "
                   "DROP TABLE IF EXISTS memos;");
}

// Must run before create_tenant_indexes, which looks for the new table names. When both the old
// and the new table exist, the rename is skipped and the old table stays.
Status rename_team_tables(sqlite3* db) {
    if (auto renamed = rename_table_if_needed(db, "team_conversations", "tenant_conversations"); !renamed) return renamed;
    if (auto renamed = rename_table_if_needed(db, "team_messages", "tenant_messages"); !renamed) return renamed;
    // SQLite carries a table's indexes along when the table is renamed, and they keep their old
    // names. Dropping them here stops the renamed tables from holding these beside the idx_tenant_
    // indexes built later.
    return run(db, "DROP INDEX IF EXISTS idx_team_conversations_updated; "
                   "DROP INDEX IF EXISTS idx_team_messages_conversation;");
}

// The index is built only once its table has the indexed columns; a renamed table from an old
// file may gain them later in the sequence (the columns of the schema script).
Status create_index_when_ready(sqlite3* db, std::string_view table, std::initializer_list<std::string_view> columns,
                               std::string_view statement) {
    KOVA_CHECK(exists, has_table(db, table));
    if (!exists) return ok_status();
    for (auto column : columns) {
        // The macro declares two variables, so it needs the loop's braces: each pass gets a fresh
        // scope and the names do not clash.
        KOVA_CHECK(present, has_column(db, table, column));
        // A missing column is success, not failure. If a later step of the same sequence adds it,
        // the index is built here on the next run.
        if (!present) return ok_status();
    }
    return run(db, statement);
}

Status create_tenant_indexes(sqlite3* db) {
    if (auto made = create_index_when_ready(
            db, "tenant_conversations", {"updated_at"},
            "CREATE INDEX IF NOT EXISTS idx_tenant_conversations_updated ON tenant_conversations(updated_at)");
        !made)
        return made;
    // With conversation_id first, SQLite can find one conversation's messages and read them in
    // timestamp order without a separate sort.
    return create_index_when_ready(
        db, "tenant_messages", {"conversation_id", "timestamp"},
        "CREATE INDEX IF NOT EXISTS idx_tenant_messages_conversation ON tenant_messages(conversation_id, timestamp)");
}

// add_columns leaves a missing table alone and skips columns already there, so the lists fit a
// file of any age: a chat_rooms that has only tenant_id gains just service_started_at. In existing
// rows a new column without a DEFAULT reads as NULL, and one with DEFAULT 0 reads as 0.
Status migrate_early_columns(sqlite3* db) {
    if (auto s = add_columns(db, "chat_rooms", R"(
        service_started_at INTEGER
        tenant_id TEXT)"); !s) return s;
    if (auto s = add_columns(db, "client_favorites", R"(
        favorite_id TEXT
        entity_id TEXT
        tenant_id TEXT
        account_id TEXT
        type TEXT
        channel TEXT
        create_time INTEGER
        update_time INTEGER
        deleted INTEGER DEFAULT 0)"); !s) return s;
    if (auto s = add_columns(db, "vip_contacts", R"(
        object_id TEXT
        entity_id TEXT
        tenant_id TEXT
        label_source_type TEXT
        label_type TEXT
        object_type TEXT
        create_time INTEGER
        update_time INTEGER
        deleted INTEGER DEFAULT 0)"); !s) return s;
    return add_columns(db, "customers", R"(
        avatar TEXT
        status TEXT
        phone TEXT
        email TEXT
        company TEXT
        channels TEXT
        tags TEXT
        source TEXT
        first_contact INTEGER
        last_contact INTEGER
        total_conversations INTEGER DEFAULT 0
        satisfaction REAL
        notes TEXT
        remark_name TEXT
        entry_source_id TEXT
        updated_at INTEGER
        synced_at INTEGER
        is_deleted INTEGER DEFAULT 0)");
}

Status migrate_tasks(sqlite3* db) {
    if (auto s = add_columns(db, "tasks", R"(
        business_id TEXT
        customer_room_id TEXT
        related_chat_room_id TEXT
        last_message_raw TEXT
        unread_count INTEGER DEFAULT 0
        customer_name TEXT
        customer_avatar TEXT
        owner_id TEXT
        owner_name TEXT
        owner_avatar TEXT
        updated_at INTEGER
        synced_at INTEGER
        is_deleted INTEGER DEFAULT 0)"); !s) return s;
    // The column was just requested, so its absence here means there is no tasks table, and the
    // UPDATE would fail.
    KOVA_CHECK(business_ids, has_column(db, "tasks", "business_id"));
    if (!business_ids) return ok_status();
    // Only rows without a business id take their own id: a task 't1' with NULL or '' becomes 't1',
    // while one that already has a value keeps it. Later runs therefore do not disturb real
    // values.
    return run(db, "UPDATE tasks SET business_id = id WHERE business_id IS NULL OR business_id = ''");
}

Status migrate_chat_rooms(sqlite3* db) {
    KOVA_CHECK(rooms, has_table(db, "chat_rooms"));
    if (rooms) {
        KOVA_CHECK(serving_by, has_column(db, "chat_rooms", "serving_by"));
        KOVA_CHECK(agent_name, has_column(db, "chat_rooms", "agent_name"));
        // The rename must come before the column list below, which also adds agent_name. In the
        // other order agent_name would already exist, empty, and the values in serving_by would be
        // left behind. When both columns are present nothing is renamed, because SQLite refuses a
        // duplicate column name.
        if (serving_by && !agent_name)
            if (auto s = run(db, "ALTER TABLE chat_rooms RENAME COLUMN serving_by TO agent_name"); !s) return s;
    }
    // name, status and room_type carry DEFAULT '' because SQLite cannot add a NOT NULL column
    // without a default that is not NULL. service_started_at and tenant_id were handled by
    // migrate_early_columns and are simply found present here.
    return add_columns(db, "chat_rooms", R"(
        name TEXT NOT NULL DEFAULT ''
        contact_type TEXT
        avatar TEXT
        avatar_bg TEXT
        avatar_text TEXT
        customer_id TEXT
        owner_id TEXT
        tenant_id TEXT
        service_number_id TEXT
        last_message TEXT
        last_message_id TEXT
        time TEXT
        update_time TEXT
        status TEXT NOT NULL DEFAULT ''
        session_status TEXT
        session_id TEXT
        sponsor_id TEXT
        is_transfer INTEGER DEFAULT 0
        transfer_reason TEXT
        room_type TEXT NOT NULL DEFAULT ''
        unread_count INTEGER DEFAULT 0
        is_pinned INTEGER DEFAULT 0
        is_favorite INTEGER DEFAULT 0
        is_muted INTEGER DEFAULT 0
        is_read INTEGER DEFAULT 1
        has_draft INTEGER DEFAULT 0
        has_failed INTEGER DEFAULT 0
        is_vip INTEGER DEFAULT 0
        message_source TEXT
        secretary_name TEXT
        member_count INTEGER
        hidden_to_secretary INTEGER DEFAULT 0
        agent_id TEXT
        agent_name TEXT
        service_started_at INTEGER
        business_id TEXT
        parent_room_id TEXT
        merge_target_room_id TEXT
        task_info TEXT
        updated_at INTEGER
        synced_at INTEGER
        is_deleted INTEGER DEFAULT 0)");
}

// Only adds columns and never rewrites rows, so values already stored in these three tables are
// untouched.
Status migrate_contacts_and_rooms(sqlite3* db) {
    if (auto s = add_columns(db, "contacts", R"(
        age INTEGER
        gender TEXT
        birthday INTEGER
        phone TEXT
        email TEXT
        company TEXT
        is_kova_company INTEGER DEFAULT 0
        company_address TEXT
        company_phone TEXT
        company_email TEXT
        company_duty TEXT
        company_department TEXT
        parent_address_book_id TEXT
        blood_type TEXT
        marital_status TEXT
        languages TEXT
        interests TEXT
        status TEXT
        account_id TEXT
        tenant_id TEXT
        service_number_id TEXT
        channel TEXT
        is_join_kova INTEGER DEFAULT 0
        is_bind_kova INTEGER DEFAULT 0
        is_collect_info INTEGER DEFAULT 0
        alias TEXT
        description TEXT
        business_card_id TEXT
        open_id TEXT
        avatar_id TEXT
        is_favorite INTEGER DEFAULT 0
        favorite_item TEXT
        room_id TEXT
        contact_type TEXT
        updated_at INTEGER
        synced_at INTEGER
        is_deleted INTEGER DEFAULT 0)"); !s) return s;
    if (auto s = add_columns(db, "rooms", R"(
        session_status TEXT
        session_id TEXT
        agent_id TEXT
        is_owner_stop INTEGER DEFAULT 0
        business_id TEXT
        business_name TEXT
        business_status TEXT
        business_description TEXT
        business_complete_time INTEGER
        business_end_time INTEGER
        main_room_id TEXT
        weight INTEGER
        member_count INTEGER
        member_ids TEXT
        contact_id TEXT
        updated_at INTEGER
        synced_at INTEGER
        is_deleted INTEGER DEFAULT 0)"); !s) return s;
    return add_columns(db, "room_members", R"(
        open_id TEXT
        room_type TEXT
        account_id TEXT
        tenant_id TEXT
        status TEXT
        privilege TEXT
        last_received_sequence INTEGER
        last_read_sequence INTEGER
        first_sequence INTEGER
        dfr_time INTEGER
        mute INTEGER
        top INTEGER
        top_time INTEGER
        main_room_id TEXT
        service_number_id TEXT
        contact_type TEXT
        last_message TEXT
        user_info_id TEXT
        user_info_open_id TEXT
        user_info_name TEXT
        user_info_avatar_id TEXT)");
}

Status migrate_late_columns(sqlite3* db) {
    if (auto s = add_columns(db, "line_group_contact_relations", R"(
        relation_id TEXT
        tenant_id TEXT
        line_group_room_id TEXT
        service_room_id TEXT
        scope_id TEXT
        status TEXT
        contact_type TEXT
        name TEXT
        alias TEXT
        raw_name TEXT
        source_contact_id TEXT
        avatar_id TEXT
        account_id TEXT
        channel TEXT
        contact_create_time INTEGER
        contact_update_time INTEGER
        relation_create_time INTEGER
        relation_update_time INTEGER
        updated_at INTEGER)"); !s) return s;
    if (auto s = add_columns(db, "messages", R"(
        tenant_id TEXT
        sequence INTEGER)"); !s) return s;
    // A single line without a line break is also a valid column list.
    if (auto s = add_columns(db, "task_members", "member_status TEXT"); !s) return s;
    return add_columns(db, "task_messages", R"(
        message_type TEXT
        attachment_json TEXT)");
}

// A crash between dropping auth_accounts and renaming its rebuilt copy (possible in versions that
// rebuilt outside a transaction) leaves only auth_accounts_v2 behind: that copy is the table.
Status ensure_auth_accounts(sqlite3* db) {
    // When auth_accounts exists it wins, even if a copy is present too; such a leftover is dropped
    // by migrate_auth_accounts if that step has to rebuild.
    KOVA_CHECK(accounts, has_table(db, "auth_accounts"));
    if (accounts) return ok_status();
    // The orphan is looked for before anything is created. Creating an empty auth_accounts first
    // would make the check above succeed from then on, and the accounts in the copy would never be
    // taken back.
    KOVA_CHECK(orphan, has_table(db, "auth_accounts_v2"));
    if (orphan) return run(db, "ALTER TABLE auth_accounts_v2 RENAME TO auth_accounts");
    return create_from_script(db, "auth_accounts", "auth_accounts");
}

Status migrate_auth_accounts(sqlite3* db) {
    KOVA_CHECK(accounts, has_table(db, "auth_accounts"));
    if (!accounts) return ok_status();
    // The rebuild below selects these columns by name, so an old table must have them before its
    // rows can be copied. The time default of updated_at is an expression, the case that
    // add_column_if_missing handles in its own way.
    if (auto s = add_columns(db, "auth_accounts", R"(
        name TEXT NOT NULL DEFAULT ''
        mobile TEXT
        country_code TEXT
        login_type TEXT
        online_id TEXT
        person_room_id TEXT
        system_account_id TEXT
        login_status TEXT
        is_mute INTEGER NOT NULL DEFAULT 0
        account_type TEXT
        is_initial INTEGER NOT NULL DEFAULT 0
        updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000))"); !s) return s;
    KOVA_CHECK(synced_at, has_column(db, "auth_accounts", "synced_at"));
    KOVA_CHECK(is_deleted, has_column(db, "auth_accounts", "is_deleted"));
    // Either legacy column alone is enough to trigger the rebuild; a table with neither already
    // has its columns and is left as it is.
    if (!synced_at && !is_deleted) return ok_status();

    // The legacy columns go by rebuilding the table. The rebuild is one transaction, so a failure
    // or a crash leaves either the old table or the new one, never neither.
    if (auto s = run(db, "DROP TABLE IF EXISTS auth_accounts_v2"); !s) return s;
    // The leftover copy has to be gone by this point: CREATE TABLE IF NOT EXISTS would accept it
    // as it stands, with its old shape and rows.
    return in_transaction(db, [&]() -> Status {
        if (auto s = create_from_script(db, "auth_accounts", "auth_accounts_v2"); !s) return s;
        // COALESCE fills the values that may be NULL in an old row: name becomes '', the flags 0,
        // and updated_at the current time in milliseconds, so 1700000000 seconds is stored as
        // 1700000000000. Rows without an id are not copied. The old table is dropped before the
        // rename because the name must be free.
        return run(db, R"(
            INSERT OR REPLACE INTO auth_accounts_v2
                (id, name, mobile, country_code, login_type, online_id, person_room_id, system_account_id,
                 login_status, is_mute, account_type, is_initial, updated_at)
            SELECT id, COALESCE(name, ''), mobile, country_code, login_type, online_id, person_room_id,
                   system_account_id, login_status, COALESCE(is_mute, 0), account_type, COALESCE(is_initial, 0),
                   COALESCE(updated_at, CAST(strftime('%s', 'now') AS INTEGER) * 1000)
            FROM auth_accounts WHERE id IS NOT NULL;
            DROP TABLE auth_accounts;
            ALTER TABLE auth_accounts_v2 RENAME TO auth_accounts;)");
    });
}

Status migrate_auth_sessions(sqlite3* db) {
    KOVA_CHECK(sessions, has_table(db, "auth_sessions"));
    if (!sessions) return ok_status();
    KOVA_CHECK(account_id, has_column(db, "auth_sessions", "account_id"));
    KOVA_CHECK(user_id, has_column(db, "auth_sessions", "user_id"));
    // Only a table with account_id and without user_id is kept and extended. One with both
    // columns, or with neither, counts as legacy and is dropped with its indexes.
    if (account_id && !user_id)
        return add_columns(db, "auth_sessions", R"(
            current_tenant_id TEXT
            current_tenant_info TEXT)");
    // A legacy shape: the schema script creates the table anew; its stored sessions are gone.
    return run(db, "DROP INDEX IF EXISTS idx_auth_sessions_account; DROP INDEX IF EXISTS idx_auth_sessions_user; "
                   "DROP TABLE IF EXISTS auth_sessions;");
}

Status migrate_labels(sqlite3* db) {
    if (auto s = add_columns(db, "labels", R"(
        name TEXT NOT NULL DEFAULT ''
        tenant_id TEXT
        service_number_id TEXT
        description TEXT
        color TEXT
        status TEXT
        source_type TEXT
        label_type TEXT
        owner_id TEXT
        is_readonly INTEGER DEFAULT 0
        vccid TEXT
        create_time INTEGER
        update_time INTEGER
        refresh_time INTEGER
        created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)
        updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)
        synced_at INTEGER)"); !s) return s;
    // add_columns would pass over a missing table silently, but the UPDATE at the end would fail
    // on it.
    KOVA_CHECK(links, has_table(db, "contact_labels"));
    if (!links) return ok_status();
    if (auto s = add_columns(db, "contact_labels", R"(
        tenant_id TEXT
        service_number_id TEXT
        status TEXT
        create_time INTEGER
        update_time INTEGER
        updated_at INTEGER
        synced_at INTEGER)"); !s) return s;
    // The added updated_at has no default, so old links start with NULL and are stamped with the
    // current time in milliseconds. The WHERE keeps later runs from moving times already set.
    return run(db, "UPDATE contact_labels SET updated_at = CAST(strftime('%s', 'now') AS INTEGER) * 1000 "
                   "WHERE updated_at IS NULL");
}

// Runs after migrate_auth_sessions, which may have dropped the table. A table that survived that
// step has account_id, so the index can be built without checking for the column.
Status index_auth_sessions(sqlite3* db) {
    KOVA_CHECK(sessions, has_table(db, "auth_sessions"));
    if (!sessions) return ok_status();
    return run(db, "CREATE INDEX IF NOT EXISTS idx_auth_sessions_account ON auth_sessions(account_id)");
}

// Removes each occurrence by searching again from the place of the last cut, where the rest of the
// text has moved up. `part` must not be empty: an empty one is found at every position and the
// loop would not end.
std::string remove_all(std::string text, std::string_view part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

// Commas are removed only at the end, in any mix with white space, so "TEXT , " becomes "TEXT".
std::string_view trim_definition(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && (is_space(text.back()) || text.back() == ',')) text.remove_suffix(1);
    return text;
}

// Every column the script declares is added to tables that exist but lack it, without the
// constraints that an added column cannot carry.
Status ensure_schema_columns_from_schema_sql(sqlite3* db) {
    // Comes last among the steps so that the hand-written lists act first. A column they added
    // with NOT NULL or a time default is found present here and keeps that fuller definition
    // instead of getting the reduced one.
    for (const auto& table : read_script_tables(schema_sql())) {
        KOVA_CHECK(exists, has_table(db, table.name));
        if (!exists) continue;
        for (const auto& column : read_column_lines(table.body)) {
            std::string definition(trim_definition(column.definition));
            // Everything from the time default on is cut off, because SQLite cannot add a column
            // with an expression default to a table holding rows. "INTEGER NOT NULL DEFAULT
            // (strftime('%s', 'now') * 1000)" becomes "INTEGER NOT NULL" here and "INTEGER" after
            // the next line.
            if (auto at = definition.find(" DEFAULT (strftime("); at != std::string::npos) definition.resize(at);
            // Constant defaults survive: "TEXT NOT NULL DEFAULT ''" becomes "TEXT DEFAULT ''".
            // Each pattern starts with a space, so no double space is left where a word is taken
            // out.
            definition = remove_all(remove_all(remove_all(definition, " NOT NULL"), " PRIMARY KEY"), " AUTOINCREMENT");
            definition = std::string(trim_definition(definition));
            if (auto s = add_column_if_missing(db, table.name, column.name, definition); !s) return s;
        }
    }
    return ok_status();
}

#undef KOVA_CHECK

}  // namespace

Status apply_migrations(sqlite3* db) {
    using Step = Status (*)(sqlite3*);
    // The order is part of the logic. A new step belongs after the steps that create or rename
    // what it reads, and before the last one if its columns need constraints or defaults which
    // that step strips.
    static constexpr Step kSteps[] = {
        drop_memos,
        rename_team_tables,
        move_assistants_out_of_members,
        create_tenant_indexes,
        migrate_early_columns,
        migrate_tasks,
        migrate_chat_rooms,
        migrate_contacts_and_rooms,
        move_assistants_out_of_members,
        migrate_late_columns,
        ensure_auth_accounts,
        migrate_auth_accounts,
        migrate_auth_sessions,
        migrate_labels,
        index_auth_sessions,
        ensure_schema_columns_from_schema_sql,
    };
    // No transaction spans the list, so steps finished before a failure may stay applied; the next
    // run passes over them through their own checks.
    for (Step step : kSteps)
        if (auto done = step(db); !done) return done;
    return ok_status();
}

}  // namespace kova::db
