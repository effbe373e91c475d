#include "framework/app.hpp"

#include "framework/executors.hpp"
#include "framework/page_commands.hpp"
#include "framework/paths.hpp"
#include "framework/web_context.hpp"
#include "framework/window_host.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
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
