#include "framework/app.hpp"

#include "framework/executors.hpp"
#include "framework/instance_lock.hpp"
#include "framework/page_commands.hpp"
#include "framework/paths.hpp"
#include "framework/web_context.hpp"
#include "framework/window_host.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <utility>
#include <optional>
#include <string>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace kova::framework::app {
namespace {

struct State {
    GtkApplication* app = nullptr;
    Config config;
    Hooks hooks;
    bool ready = false;
    bool first_page_done = false;
    std::atomic<int> exit_code{0};
};

State& state() {
    static State value;
    return value;
}

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(nullptr);
    _exit(101);
}

// A first page that never finishes loading does not keep the tray and the widget away for good.
constexpr guint kFirstPageMostWaitSeconds = 10;

gboolean run_after_first_page(gpointer) {
    auto& s = state();
    if (!std::exchange(s.first_page_done, true) && s.hooks.after_first_page) s.hooks.after_first_page();
    return G_SOURCE_REMOVE;
}

// Idle priority: the page's first frames and the calls it makes while starting go first.
void on_first_page_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_page_load), nullptr);
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_after_first_page, nullptr, nullptr);
}

void wait_for_first_page() {
    auto& s = state();
    WebKitWebView* view = s.config.windows.empty() ? nullptr : window_host::view_of(s.config.windows.front().label);
    if (view == nullptr) {
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_after_first_page, nullptr, nullptr);
        return;
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(on_first_page_load), nullptr);
    g_timeout_add_seconds(kFirstPageMostWaitSeconds, run_after_first_page, nullptr);
}

void become_ready() {
    auto& s = state();
    auto data_dir = app_data_dir();
    g_application_hold(G_APPLICATION(s.app));
    window_host::set_application(s.app);
    window_host::set_definitions(s.config.windows);
    page_commands::set_app_info({s.config.name, s.config.version});
    ipc::configure(s.config.capability, s.hooks.commands);
    web_context::init({data_dir ? *data_dir : std::filesystem::path(), s.config.assets, s.config.content_security_policy, s.config.automation,
                       s.config.name, s.config.version});
    if (s.hooks.window_event) windows::subscribe(s.hooks.window_event);
    for (const auto& definition : s.config.windows) {
        auto created = window_host::create_window(definition);
        if (!created) fail("failed to create window " + definition.label + ": " + created.error());
    }
    if (s.hooks.setup) {
        auto status = s.hooks.setup();
        if (!status) fail_setup(status.error());
    }
    wait_for_first_page();
}

// The first activation starts the application; every later one is a second launch handed over
// by another process.
void on_activate(GtkApplication*, gpointer) {
    auto& s = state();
    if (!s.ready) {
        s.ready = true;
        become_ready();
    } else if (s.hooks.second_launch) {
        s.hooks.second_launch();
    }
}

enum class Primary { Answering, NotAnswering, Absent };

// Whether the instance that owns the application's name on this session bus answers a ping within a
// few seconds. Registering with a stopped one would wait 25 s and then fail with a bare time-out.
Primary ask_primary(const std::string& identifier) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (bus == nullptr) {
        g_clear_error(&failure);
        return Primary::Absent;
    }
    GVariant* answer = g_dbus_connection_call_sync(bus, identifier.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, &failure);
    Primary primary = Primary::Answering;
    if (answer != nullptr) {
        g_variant_unref(answer);
    } else if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        primary = Primary::NotAnswering;
    } else if (g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
               g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        primary = Primary::Absent;
    }
    g_clear_error(&failure);
    g_object_unref(bus);
    return primary;
}

std::string holder_text(const std::optional<long>& pid) { return pid ? " (process " + std::to_string(*pid) + ")" : ""; }

// The data folder's lock is held by another process: a launch it can answer on this bus is handed
// over as usual; otherwise this start ends with one line saying why. Answers the exit code, or
// nothing when the launch goes on.
std::optional<int> refuse_second_instance(const std::string& name, const std::string& identifier) {
    auto data_dir = app_data_dir();
    if (!data_dir) return std::nullopt;
    const auto lock = instance_lock::take(*data_dir);
    if (lock.taken) return std::nullopt;
    const Primary primary = lock.holder && instance_lock::is_stopped(*lock.holder) ? Primary::NotAnswering : ask_primary(identifier);
    if (primary == Primary::Answering) return std::nullopt;
    if (primary == Primary::NotAnswering)
        std::fprintf(stderr, "%s is already running%s but not answering; end it or let it continue, then start again.\n", name.c_str(),
                     holder_text(lock.holder).c_str());
    else
        std::fprintf(stderr, "%s is already running%s with this data folder in another desktop session.\n", name.c_str(),
                     holder_text(lock.holder).c_str());
    std::fflush(nullptr);
    return 1;
}

gboolean on_stop_signal(gpointer) {
    exit(0);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run(Config config, Hooks hooks) {
    auto& s = state();
    s.config = std::move(config);
    s.hooks = std::move(hooks);
    // Window placement and raising need X11; under Wayland this runs through XWayland.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) fail("failed to build the application: cannot open the X11 display");
    if (auto refused = refuse_second_instance(s.config.name, s.config.identifier)) return *refused;
    s.app = gtk_application_new(s.config.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    if (s.app == nullptr) fail("failed to build the application: invalid identifier " + s.config.identifier);
    g_signal_connect(s.app, "activate", G_CALLBACK(on_activate), nullptr);
    g_unix_signal_add(SIGTERM, on_stop_signal, nullptr);
    g_unix_signal_add(SIGINT, on_stop_signal, nullptr);
    // The command line of a launch is not used; GApplication gets only the program name.
    char program[] = "kova-desktop";
    char* argv[] = {program, nullptr};
    int status = g_application_run(G_APPLICATION(s.app), 1, argv);
    return status != 0 ? status : s.exit_code.load();
}

void fail_setup(const std::string& text) { fail("failed to set up the application: " + text); }

void exit(int code) {
    state().exit_code = code;
    on_main_loop([] {
        if (state().app) g_application_quit(G_APPLICATION(state().app));
    });
}

}  // namespace kova::framework::app
