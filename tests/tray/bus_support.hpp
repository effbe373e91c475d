#pragma once
// A private session bus for the tests of this folder, and child processes that talk on it.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kova::test {

// A child process whose standard output the test reads line by line.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child spawn(const std::vector<std::string>& argv);
// The next line of the child's output, without its newline; empty at the end.
std::string read_line(Child& child);
void stop(Child& child);

// Runs a command to its end while this thread keeps dispatching its GLib main context (the
// tray's D-Bus objects answer there). Answers the command's output; fails the test on a non-zero exit.
std::string run_pumping(const std::vector<std::string>& argv);

// Lets the main context handle what is pending for about `ms` milliseconds.
void pump(int ms);

// Path of a helper script in this folder.
std::string helper(const char* name);

}  // namespace kova::test
