#pragma once
// Where work runs. GTK and WebKit are touched only from the main loop; everything else runs on
// one of the pools below and hands its outcome back with on_main_loop.
#include <chrono>
#include <functional>
#include <string>

namespace kova::framework {

using Job = std::function<void()>;

// General asynchronous tasks (the program's "task" commands, window operations after events).
void spawn_task(Job job);

// Work that blocks on I/O: child processes, file reads, clipboard, the secret store.
void spawn_blocking(Job job);

// Requests to the network, on a pool of their own: calls that hang until their time limit can
// only queue behind one another, never take the blocking pool from everything else.
void spawn_network(Job job);

// Jobs that hold a shared resource briefly and may run side by side (database reads): threads of
// their own, so they never queue behind slow network or child-process work.
void spawn_short(Job job);

// Serial lanes off the GTK thread: the jobs of one lane run one at a time, in the order they were
// queued; different lanes run beside each other. run_serial uses the default lane (the commands
// that must never overlap: database writes, device, update download); a named lane is made on
// first use and keeps its own order (the log mirror, so a log line never waits for a write).
void run_serial(Job job);
void run_serial(const std::string& lane, Job job);

// Queues the job on the default serial lane once `delay` has passed (timed by the main loop).
void run_serial_after(std::chrono::milliseconds delay, Job job);

// Runs the job on the GTK main loop (at once when already there, otherwise queued).
void on_main_loop(Job job);

// Waits for queued pool work to finish and stops the threads (used by tests and at exit).
void shutdown_executors();

}  // namespace kova::framework
