#include "lib/setup.hpp"

#include "context/context.hpp"
#include "db/connection/pool.hpp"
#include "framework/app.hpp"
#include "framework/child_webviews.hpp"
#include "framework/executors.hpp"
#include "framework/paths.hpp"
#include "logging/logging.hpp"
#include "native/tray/tray.hpp"
#include "native/tray/tray_icon.hpp"
#include "native/tray/tray_logo.hpp"
#include "platform/desktop_entry.hpp"
#include "native/window/unread.hpp"
#include "native/window/window.hpp"

#include <sys/stat.h>

#include <system_error>

namespace kova::lib {
namespace {

constexpr const char* kTarget = "app_lib";

namespace window = native::window;

void fit_main_in_background() {
    framework::spawn_task([] {
        if (framework::windows::exists("main")) (void)window::fit_main_window_to_work_area();
    });
}

// The windows carry the product icon; it and the desktop entry with its icons (installed or
// brought up to date) are made in the background, so the first pages load meanwhile.
void present_to_desktop() {
    namespace entry = platform::desktop_entry;
    const auto png = native::tray::tray_logo_png();
    framework::spawn_task([spec = entry::program_spec(context::package().identifier, context::package().product_name, png)] {
        if (auto icon = entry::set_window_icon(spec.icon_png); !icon)
            logging::warn(kTarget, "[desktop-entry] phase=window_icon result=failed error=" + icon.error());
        if (entry::served_by(spec, entry::system_data_dirs()))
            return logging::info(kTarget, "[desktop-entry] phase=install result=system");
        auto data_dir = framework::app_data_dir();
        if (!data_dir) return logging::warn(kTarget, "[desktop-entry] phase=install result=failed error=" + data_dir.error());
        auto installed = entry::install(spec, data_dir->parent_path());
        if (!installed) return logging::warn(kTarget, "[desktop-entry] phase=install result=failed error=" + installed.error());
        logging::info(kTarget, std::string("[desktop-entry] phase=install result=") + (*installed ? "written" : "current"));
    });
}

}  // namespace

Status setup() {
    auto log_dir = framework::app_log_dir();
    if (!log_dir) return error("无法获取日志目录");
    // The data and log folders are private to the user; a failure shows up when the log is attached.
    std::error_code ignored;
    std::filesystem::create_directories(*log_dir, ignored);
    for (const auto& dir : {log_dir->parent_path(), *log_dir}) ::chmod(dir.c_str(), 0700);

    // A log that cannot be opened (a full disk) leaves the program running: its lines still go to standard output.
    if (auto attached = logging::attach(*log_dir); !attached)
        logging::warn(kTarget, "日志文件无法打开，仅输出到标准输出: " + attached.error());
    logging::info(kTarget, "应用启动，版本: " + context::package().version);

    // The database opens on the writing lane, so the windows' first pages load meanwhile instead
    // of waiting for ten connections, the migrations and the schema. Every database command
    // queues behind it (reads wait for it). A database that cannot be opened (a full disk) does
    // not end start-up: the pages show the reason, and the next open tries again.
    db::expect_first_open();
    framework::run_serial([] {
        if (auto opened = db::init_db_with_account(std::nullopt); !opened) {
            logging::error(kTarget, "数据库无法打开: " + opened.error());
            db::mark_unavailable(opened.error());
        }
    });

    return ok_status();
}

// The window's size rules, the tray, the desktop entry and the widget wait for the login page:
// before, each held the main loop (window-system and session-bus round trips, the logo decoded)
// while the page loaded.
void after_first_page() {
    // Off the main loop, so each of their window-system questions is a turn of its own there.
    framework::spawn_task([] {
        if (auto synced = window::sync_existing_main_window_min_size())
            logging::info(kTarget, "[window-min-size] phase=setup_sync_existing_main_window result=ok");
        else
            logging::warn(kTarget, "[window-min-size] phase=setup_sync_existing_main_window result=failed error=" +
                                       synced.error());
        if (framework::windows::exists("main")) (void)window::fit_main_window_to_work_area();
    });

    // The logo is decoded and scaled off the main loop; an unread total that came before the tray
    // is shown on it once it is there.
    framework::spawn_task([] {
        (void)native::tray::tray_icon_image(false);
        framework::on_main_loop([] {
            if (auto tray = native::tray::setup_tray(); !tray) framework::app::fail_setup(tray.error());
            framework::spawn_task([] { (void)window::reapply_last_unread_projection("after_setup_tray"); });
        });
    });
    present_to_desktop();

    framework::spawn_task([] { (void)window::show_widget_window(); });
    // The first mini-app of another site opened in a child webview does not wait for a web process to start.
    framework::child_webviews::keep_one_ahead();
}

void on_window_event(framework::windows::Event& event) {
    using Kind = framework::windows::EventKind;
    if (event.label != "main") return;
    switch (event.kind) {
        case Kind::Resized:
            window::log_window_state("main_window_event_resized");
            window::log_window_diagnostics("main_window_resized");
            fit_main_in_background();
            break;
        case Kind::Moved:
            window::log_window_state("main_window_event_moved");
            break;
        case Kind::CloseRequested:
            event.prevent_close = true;
            framework::spawn_task([] { (void)window::hide_to_widget(); });
            break;
        case Kind::FocusGained:
            window::log_window_state("main_window_event_focused_true");
            framework::spawn_task([] {
                if (framework::windows::exists("main")) (void)window::repair_main_window_after_restore();
            });
            break;
        case Kind::ScaleFactorChanged:
            window::log_window_state("main_window_event_scale_factor_changed");
            fit_main_in_background();
            break;
        case Kind::FocusLost:
        case Kind::Destroyed:
            break;
    }
}

void on_second_launch() {
    framework::spawn_task([] { (void)window::show_main_window(); });
}

}  // namespace kova::lib
