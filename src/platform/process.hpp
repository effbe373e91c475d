#pragma once
// Runs another program with an argument list, never through a shell, and waits for it within a
// time limit. Standard input and error are /dev/null; standard output is collected up to a cap.
#include "framework/result.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kova::platform::process {

struct Options {
    std::chrono::milliseconds time_limit{30'000};
    std::size_t max_output = 0;  // bytes of standard output kept; 0: output discarded
    bool search_path = false;    // look argv[0] up in PATH when it holds no "/"
};

struct Outcome {
    int exit_code = 0;             // -1 when the program ended by a signal (or was killed)
    bool timed_out = false;        // killed at the time limit
    bool output_over_cap = false;  // killed because its output went past max_output
    std::string output;
};

// The error is the system's text when the program could not be started.
Result<Outcome> run(const std::vector<std::string>& argv, const Options& options);

}  // namespace kova::platform::process
