#pragma once
// The webview application: one instance per user session (GtkApplication on the session bus),
// windows from the context, the application scheme and the command channel.
#include "framework/assets.hpp"
#include "framework/capability.hpp"
#include "framework/ipc.hpp"
#include "framework/result.hpp"
#include "framework/window_definition.hpp"
#include "framework/windows.hpp"

#include <functional>
#include <string>
#include <vector>

namespace kova::framework::app {

struct Config {
    std::string name;
    std::string version;
    std::string identifier;  // the single-instance name on the session bus
    std::vector<WindowDefinition> windows;
    Capability capability;
    assets::Table assets;
    std::string content_security_policy;  // sent with every page
    bool automation = false;  // WebKit automation; honoured only in test builds
};

struct Hooks {
    // Runs once on the main loop after the windows are created. An error ends the process with
    // exit code 101 and the text on standard error.
    std::function<Status()> setup;
    // Runs once on the main loop after the first window's first page has loaded (or failed to),
    // when nothing more urgent waits there: the start-up work that page does not need, so it never
    // holds the loop while the page loads. A step of it that fails calls fail_setup.
    std::function<void()> after_first_page;
    // Every event of every window, on the main loop.
    windows::Listener window_event;
    // The user started the application again; runs in the running instance.
    std::function<void()> second_launch;
    // The program's commands.
    ipc::CommandHandler commands;
};

// Runs the application until it is asked to end and returns the exit code. In a second launch
// it hands over to the running instance and returns 0 without making a window. A running instance
// of the same data folder that cannot take the launch (stopped, or on another session bus) ends
// this start with one line on standard error and exit code 1.
int run(Config config, Hooks hooks);

// Ends the running application with this exit code (callable from any thread).
void exit(int code);

// A set-up step that finished after the set-up hook returned has failed: ends the process as a
// failed set-up does (exit code 101, the text on standard error). Callable from any thread.
[[noreturn]] void fail_setup(const std::string& text);

}  // namespace kova::framework::app
