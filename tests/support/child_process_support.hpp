#pragma once
// A program the tests start as a peer (a bus daemon, an X server, a fake service), talking
// over its standard input and output. Stopped with SIGTERM when the object goes away.
#include <string>
#include <vector>

#include <sys/types.h>

namespace kova::testing {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of the child's standard output, without its line feed ("" at end of output).
    std::string read_line();
    void write_line(const std::string& line);

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffered_;
};

// Runs a program to its end with the test's environment and answers its exit status
// (-1 when it could not be started or was killed).
int run_program(const std::vector<std::string>& argv);

}  // namespace kova::testing
