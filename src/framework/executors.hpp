#pragma once
// Where work runs. GTK and WebKit are touched only from the main loop; everything else runs on
// one of the pools below and hands its outcome back with on_main_loop.
#include <functional>

namespace kova::framework {

using Job = std::function<void()>;

// General asynchronous tasks (the program's "task" commands, window operations after events).
void spawn_task(Job job);

// Work that blocks on I/O: child processes, file reads, clipboard, the secret store.
void spawn_blocking(Job job);

// Requests to the network, on a pool of their own: calls that hang until their time limit can
// only queue behind one another, never take the blocking pool from everything else.
void spawn_network(Job job);

// One serial lane off the GTK thread: jobs run one at a time, in the order they were queued.
// The commands that must never overlap (database, log, device, update download) run here.
void run_serial(Job job);

// Runs the job on the GTK main loop (at once when already there, otherwise queued).
void on_main_loop(Job job);

// Waits for queued pool work to finish and stops the threads (used by tests and at exit).
void shutdown_executors();

}  // namespace kova::framework
