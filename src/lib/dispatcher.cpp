/*
 * Finds a command by name in one table, picks the executor from its lane, parses the argument text
 * there and answers through the reply. Exceptions thrown by a body become error results on the
 * way. Calls of the serial lane take an extra step: while a batch sent in parts is open they may
 * be held in db::batch_parts, and they run once it has ended. That step relies on the lane running
 * one job at a time, so code that touches the open batch belongs on it.
 */
#include "lib/dispatcher.hpp"

#include "db/commands/batch_parts.hpp"
#include "db/commands/commands.hpp"
#include "desktop_update/installer.hpp"
#include "device/device_info.hpp"
#include "framework/app.hpp"
#include "framework/executors.hpp"
#include "framework/ipc.hpp"
#include "http/http_request.hpp"
#include "lib/command_args.hpp"
#include "logging/commands.hpp"
#include "media_file/media_file.hpp"
#include "native/notification/notification.hpp"
#include "native/settings/settings.hpp"
#include "native/window/unread.hpp"
#include "native/window/window.hpp"
#include "platform/secret_store.hpp"
#include "screenshot/flameshot.hpp"
#include "screenshot/image_clipboard.hpp"
#include "screenshot/open_path.hpp"
#include "share/share.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace kova::lib {
namespace {

using Body = Result<Json> (*)(const CommandArgs&, const Caller&);

// The name views a string literal and the body is a plain function pointer, so a body can capture
// nothing; what it needs arrives through its two parameters.
struct Command {
    std::string_view name;
    Lane lane;
    Body body;
};

// A body that answers null on success.
Result<Json> null_or_error(const Status& status) {
    if (!status) return error(status.error());
    return Json(nullptr);
}

// The package installer has taken over the update: the program ends shortly after answering, so
// the page still gets the answer.
void quit_soon() {
    // The wait happens on a detached thread so that the calling body can return its answer at
    // once. The thread captures nothing and so depends on no local of that call.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        framework::app::exit(0);
    }).detach();
}

// Wraps a function without parameters that returns a Status as a table body. The arguments of such
// a command are not looked at, so surplus keys are no error.
#define KOVA_STATUS(function) [](const CommandArgs&, const Caller&) -> Result<Json> { return null_or_error(function()); }

// Arguments are read into locals one key at a time, in the order of the table, so the first
// failing key is the one reported.
const std::array<Command, 37> kCommands{{
    {"db_init", Lane::Serial,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         // An absent or null accountId is passed on as no value; a number or other kind is
         // refused.
         auto account_id = a.optional_string("accountId");
         return db::db_init(account_id);
     }},
    {"db_query", Lane::Read,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto sql = a.string("sql");
         auto params = a.array("params");
         // A missing shape means "objects". Another spelling, such as "Columns", is refused here,
         // before the query runs.
         auto shape = a.optional_string("shape").value_or("objects");
         if (shape != "objects" && shape != "columns")
             a.fail("shape", "unknown variant `" + shape + "`, expected `objects` or `columns`");
         return db::db_query(sql, params, shape == "columns" ? db::RowShape::Columns : db::RowShape::Objects);
     }},
    {"db_query_one", Lane::Read,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto sql = a.string("sql");
         auto params = a.array("params");
         return db::db_query_one(sql, params);
     }},
    {"db_query_all", Lane::Read,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         // Through dispatch the arguments belong to this call and the list is moved out; through
         // run_command they are const and it is copied.
         auto statements = db::read_batch_statements(a.take_array("statements"));
         if (!statements) throw ArgumentError("invalid args `statements` for command `db_query_all`: " + statements.error());
         return db::db_query_all(*statements);
     }},
    {"db_execute", Lane::Serial,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto sql = a.string("sql");
         auto params = a.array("params");
         return db::db_execute(sql, params);
     }},
    {"db_execute_batch", Lane::Serial,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         // The shared texts are read and checked before the statements, because
         // read_batch_statements is given a pointer to them. They stay in this local until the
         // batch has been run or written.
         auto texts = a.optional_array("sqlTexts");
         if (texts) {
             if (auto bad = db::check_batch_sql_texts(*texts); !bad.empty())
                 throw ArgumentError("invalid args `sqlTexts` for command `db_execute_batch`: " + bad);
         }
         std::optional<db::batch_parts::Part> part;
         // The part is read before the statements so that its id is known if they turn out to be
         // unreadable.
         if (const Json* value = a.optional_value("part")) {
             auto read = db::batch_parts::read_part(*value);
             if (!read) throw ArgumentError("invalid args `part` for command `db_execute_batch`: " + read.error());
             part = std::move(*read);
         }
         auto statements = db::read_batch_statements(a.take_array("statements"), texts ? &*texts : nullptr);
         if (!statements) {
             // A part whose statements are rejected ends its batch: the batch is dropped by id
             // before the error is thrown, since it cannot be completed without this part.
             if (part) db::batch_parts::drop(part->id);
             throw ArgumentError("invalid args `statements` for command `db_execute_batch`: " + statements.error());
         }
         // Without a part the whole batch runs now and its result is the answer. With one, the
         // statements go to the batch's open transaction and the page gets null, or the error of
         // the write.
         if (!part) return db::db_execute_batch(*statements);
         if (auto written = db::batch_parts::write(*part, *statements); !written) return Error{written.error()};
         return Json(nullptr);
     }},
    {"log_frontend", Lane::Log,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto level = a.string("level");
         auto message = a.string("message");
         auto timestamp = a.optional_integer("timestamp");
         return logging::log_frontend(level, message, timestamp);
     }},
    {"read_log_tail", Lane::Log,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto lines = a.optional_unsigned_integer("lines");
         return logging::read_log_tail(lines);
     }},
    {"get_desktop_device_info", Lane::Serial,
     [](const CommandArgs&, const Caller&) -> Result<Json> { return device::to_json(device::get_desktop_device_info()); }},
    // A download never waits behind, nor holds up, the database lane.
    {"download_and_open_update_installer", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto url = a.string("url");
         auto version = a.string("version");
         auto result = desktop_update::download_and_open_update_installer(url, version, desktop_update::built_in_settings());
         if (!result) return Error{result.error()};
         // Called before the answer is built, which works because the exit is delayed by 600 ms on
         // another thread.
         if (result->quit_after) quit_soon();
         return desktop_update::to_json(*result);
     }},
    {"http_request", Lane::Network,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto request = http::read_http_request(a.value("request"));
         // A request that cannot be read is reported as an invalid argument, while a request that
         // was read but failed to run gives its own error text below.
         if (!request.ok()) a.fail("request", request.error());
         auto response = http::execute_http_request(*request);
         if (!response.ok()) return Error{response.error()};
         return http::to_json(*response);
     }},
    {"open_path", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto path = a.string("path");
         return null_or_error(screenshot::open_path(path));
     }},
    {"share_text", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto title = a.string("title");
         auto text = a.string("text");
         return null_or_error(share::share_text(title, text));
     }},
    {"capture_flameshot", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto command_path = a.optional_string("commandPath");
         auto screen = a.optional_string("screen");
         auto png = screenshot::capture_flameshot(command_path, screen);
         if (!png) return Error{png.error()};
         return Json(*png);
     }},
    {"download_flameshot", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto url = a.optional_string("url");
         auto path = screenshot::download_flameshot(url);
         if (!path) return Error{path.error()};
         return Json(*path);
     }},
    {"detect_flameshot_installation", Lane::Blocking,
     [](const CommandArgs&, const Caller&) -> Result<Json> {
         return screenshot::to_json(screenshot::detect_flameshot_installation());
     }},
    // The pages send the image under both spellings of its key.
    {"write_image_clipboard", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto image = a.optional_string("imageBase64");
         if (!image) image = a.optional_string("image_base64");
         // An image missing under both keys is answered with this plain text, without the
         // invalid-arguments wording that the readers use.
         if (!image) return error("missing image_base64");
         return null_or_error(screenshot::write_image_clipboard(*image));
     }},
    {"read_media_file_for_upload", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto path = a.string("path");
         auto file = media_file::read_media_file_for_upload(path);
         if (!file) return Error{file.error()};
         return media_file::to_json(*file);
     }},
    {"hide_to_widget", Lane::Task, KOVA_STATUS(native::window::hide_to_widget)},
    {"show_main_window", Lane::Task, KOVA_STATUS(native::window::show_main_window)},
    {"show_widget_window", Lane::Task, KOVA_STATUS(native::window::show_widget_window)},
    {"hide_widget_window", Lane::Task, KOVA_STATUS(native::window::hide_widget_window)},
    {"toggle_main_window", Lane::Task, KOVA_STATUS(native::window::toggle_main_window)},
    {"start_widget_drag", Lane::Task, KOVA_STATUS(native::window::start_widget_drag)},
    {"move_widget_by", Lane::Task,
     [](const CommandArgs& a, const Caller& caller) -> Result<Json> {
         auto dx = a.number("dx");
         auto dy = a.number("dy");
         // The label comes from the caller and not from the arguments, so the function is told
         // which window asked for the move.
         return null_or_error(native::window::move_widget_by(caller.window_label, dx, dy));
     }},
    {"get_main_window_taskbar_hidden_state", Lane::Task,
     [](const CommandArgs&, const Caller&) -> Result<Json> {
         auto hidden = native::window::get_main_window_taskbar_hidden_state();
         if (!hidden) return error(hidden.error());
         return Json{{"hidden", *hidden}};
     }},
    {"ensure_main_window_size", Lane::Task,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto min_width = a.number("minWidth");
         auto min_height = a.number("minHeight");
         auto target_width = a.number("targetWidth");
         auto target_height = a.number("targetHeight");
         return null_or_error(native::window::ensure_main_window_size(min_width, min_height, target_width, target_height));
     }},
    {"update_unread_count", Lane::Task,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         // A total beyond what the badge holds shows the largest it can, never an error that stops the badge following.
         const auto unread_count = std::min<std::uint64_t>(a.unsigned_integer("unreadCount"), std::numeric_limits<std::uint32_t>::max());
         // The limit is applied in 64 bits before the cast; cast first, 4294967296 would wrap to
         // 0, while now it becomes 4294967295. A negative count still fails as an invalid
         // argument.
         return null_or_error(native::window::update_unread_count(static_cast<std::uint32_t>(unread_count)));
     }},
    {"show_message_notification", Lane::Task,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto payload = a.object("payload");
         return native::notification::show_message_notification(payload);
     }},
    {"request_notification_permission", Lane::Task,
     [](const CommandArgs&, const Caller&) { return native::notification::request_notification_permission(); }},
    {"get_notification_permission_state", Lane::Task,
     [](const CommandArgs&, const Caller&) { return native::notification::get_notification_permission_state(); }},
    {"get_launch_at_login_enabled", Lane::Task,
     [](const CommandArgs&, const Caller&) { return native::settings::get_launch_at_login_enabled(); }},
    {"set_launch_at_login_enabled", Lane::Task,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto enabled = a.boolean("enabled");
         return native::settings::set_launch_at_login_enabled(enabled);
     }},
    {"register_toggle_main_window_shortcut", Lane::Task,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto shortcut = a.string("shortcut");
         return native::settings::register_toggle_main_window_shortcut(shortcut);
     }},
    {"unregister_toggle_main_window_shortcut", Lane::Task,
     [](const CommandArgs&, const Caller&) { return native::settings::unregister_toggle_main_window_shortcut(); }},
    // The token at rest: sealed with a key from the Secret Service (memory-only without one).
    {"seal_secret", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto plaintext = a.string("plaintext");
         auto sealed = platform::seal_secret(plaintext);
         if (!sealed.ok()) return Error{sealed.error()};
         // The page receives the persistent flag together with the sealed text, so it can tell a
         // lasting seal from one that is not.
         return Json{{"sealed", sealed->sealed}, {"persistent", sealed->persistent}};
     }},
    {"open_secret", Lane::Blocking,
     [](const CommandArgs& a, const Caller&) -> Result<Json> {
         auto sealed = a.string("sealed");
         auto plaintext = platform::open_secret(sealed);
         if (!plaintext.ok()) return Error{plaintext.error()};
         return Json(*plaintext);
     }},
}};

#undef KOVA_STATUS

// Exact, case-sensitive byte comparison; the length is compared first.
const Command* find_command(std::string_view name) {
    // The returned pointer refers to the constant table and stays valid for the whole run, which
    // is why queued jobs may capture it.
    for (const auto& command : kCommands)
        if (command.name.size() == name.size() && command.name == name) return &command;
    return nullptr;
}

// Args is deduced as Json or const Json, and that selects the CommandArgs constructor: arguments
// that are not const may have arrays moved out of them, so they must not be used again after this
// call.
template <typename Args>
Result<Json> run_found(const Command& command, Args& args, const Caller& caller) {
    try {
        // ArgumentError derives from std::exception, so its handler has to come first; otherwise
        // its text would gain the "failed:" prefix. Catching here also means that a throwing body
        // still gives the page an answer.
        return command.body(CommandArgs(command.name, args), caller);
    } catch (const ArgumentError& e) {
        return error(e.what());
    } catch (const std::exception& e) {
        return error(std::string(command.name) + " failed: " + e.what());
    }
}

}  // namespace

// An unknown name gives no value, which keeps it apart from the lanes.
std::optional<Lane> command_lane(std::string_view name) {
    const Command* command = find_command(name);
    if (command == nullptr) return std::nullopt;
    return command->lane;
}

// Runs the body right here on the calling thread. It uses no executor and does not ask whether an
// open batch must be waited for, so a caller that needs either goes through dispatch.
Result<Json> run_command(std::string_view name, const Json& args, const Caller& caller) {
    const Command* command = find_command(name);
    if (command == nullptr) return error("Command " + std::string(name) + " not found");
    return run_found(*command, args, caller);
}

namespace {

// Declared early because the functions below call each other: the watch releases writes, a
// released write goes through on_writing_lane, and that releases writes again.
void run_released_writes();

// Rolls back a batch whose page stopped sending its parts, and lets the writes held for it run.
void watch_open_batch() {
    // At most one timer is pending: exchange returns the old value, so a second call while one is
    // running leaves at once.
    static std::atomic<bool> watching{false};
    if (watching.exchange(true)) return;
    framework::run_serial_after(db::batch_parts::kIdleLimit, [] {
        // Cleared before the writes are released, because run_released_writes may find a batch
        // still open and start the next watch; with the flag still set that call would return
        // early and the batch would go unwatched.
        watching = false;
        db::batch_parts::expire_idle();
        run_released_writes();
    });
}

void on_writing_lane(const Command* command, std::shared_ptr<Json> args, Caller caller, Reply reply);

// Runs the writes that waited for a batch in parts once it has ended; keeps watching one still open.
void run_released_writes() {
    // Asks again after each round, since a write that has just run may have ended a batch and
    // freed more. The loop ends when nothing is released.
    for (auto writes = db::batch_parts::released(); !writes.empty(); writes = db::batch_parts::released())
        for (auto& write : writes) write();
    // A batch is still open here when the last call was one of its parts, or when a released write
    // began a new one, so the idle timer has to be running.
    if (db::batch_parts::is_open()) watch_open_batch();
}

// A batch sent in parts keeps its transaction open from its first part to its last, so the
// writing lane is the batch's meanwhile: another call of the lane waits until the batch ends
// (running now, it would join the batch's transaction or wait on its lock) and then runs in
// arrival order. Opening another database ends the batch at once, after what waited for it.
void on_writing_lane(const Command* command, std::shared_ptr<Json> args, Caller caller, Reply reply) {
    // The order matters: the batch is forgotten and the held writes run first, and only then does
    // the call fall through to open the database, so those writes do not land in the one opened
    // afterwards.
    if (command->name == "db_init") {
        db::batch_parts::forget_all();
        run_released_writes();
    } else {
        const Json* part = nullptr;
        // A call without a "part" key leaves the pointer null, which tells must_wait that it is
        // not a piece of a batch. Arguments that are not an object are passed over here and get
        // their error from the body.
        if (command->name == "db_execute_batch" && args->is_object())
            if (auto found = args->find("part"); found != args->end()) part = &*found;
        if (db::batch_parts::must_wait(part)) {
            // The held call shares the parsed arguments through the shared_ptr, so waiting does
            // not copy them. On release it enters this function anew and is checked again, so it
            // may wait once more if another batch has opened by then. Its reply is not used until
            // it runs.
            db::batch_parts::hold([command, args, caller, reply] { on_writing_lane(command, args, caller, reply); });
            return;
        }
    }
    // The caller is answered before the held writes run, so a long queue does not delay this
    // reply. If this call ended the batch, the next line starts what waited for it.
    reply(run_found(*command, *args, caller));
    run_released_writes();
}

}  // namespace

// True means that the command was found and queued, not that it succeeded; errors come later
// through the reply. On false the reply has not been called, so the caller has to answer the page
// itself.
bool dispatch(std::string_view name, framework::ipc::Body body, Caller caller, Reply reply) {
    const Command* command = find_command(name);
    if (command == nullptr) return false;
    if (command->lane == Lane::Serial) {
        // The raw body moves into the job and is parsed there, so a large batch does not hold up
        // the calling thread. The lambda is mutable because its captures are moved on when it
        // runs.
        framework::run_serial([command, body = std::move(body), caller = std::move(caller), reply = std::move(reply)]() mutable {
            auto args = framework::ipc::parse_arguments(command->name, body.text());
            if (!args) return reply(Result<Json>(Error{args.error()}));
            // The arguments go into a shared_ptr because a held write must keep them alive after
            // this job has returned.
            on_writing_lane(command, std::make_shared<Json>(std::move(*args)), std::move(caller), std::move(reply));
        });
        return true;
    }
    // The other lanes share this job and skip on_writing_lane, so their commands do not wait for
    // an open batch.
    auto job = [command, body = std::move(body), caller = std::move(caller), reply = std::move(reply)]() mutable {
        auto args = framework::ipc::parse_arguments(command->name, body.text());
        // Arguments that fail to parse are answered through the same reply, and the body does not
        // run.
        reply(args ? run_found(*command, *args, caller) : Result<Json>(Error{args.error()}));
    };
    switch (command->lane) {
        // Serial calls have returned above, so there is nothing to do here.
        case Lane::Serial: break;
        case Lane::Read: framework::spawn_short(std::move(job)); break;
        // Log calls also go through run_serial, but under a name of their own, apart from the
        // calls of the database lane.
        case Lane::Log: framework::run_serial("log", std::move(job)); break;
        case Lane::Task: framework::spawn_task(std::move(job)); break;
        case Lane::Blocking: framework::spawn_blocking(std::move(job)); break;
        case Lane::Network: framework::spawn_network(std::move(job)); break;
    }
    return true;
}

}  // namespace kova::lib
