/*
 * Starts a program with posix_spawn and watches it with poll until it ends, exceeds its output cap
 * or runs out of time. run() makes the pipe, spawn() wires it to the child's standard output, and
 * the loop then waits on the pipe and on a process descriptor together. However the loop ends, the
 * child is waited for afterwards, so no zombie stays behind.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kova::platform::process {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on reset or destruction; -1 means it holds none. It cannot be
// copied, which would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Kept within what one poll should wait: 90 s left gives 60000, and a passed deadline gives 0. A
// wait that ends early is harmless, as the loop checks the deadline itself.
int milliseconds_until(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 60'000 ? 60'000 : int(left);
}

int decode_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

Result<pid_t> spawn(const std::vector<std::string>& argv, int output_fd, bool search_path) {
    // The actions run in the child in the order they are added, so the pipe is copied to 1 before
    // everything from 3 up is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (sockets, database files, the X connection) goes to the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    // Ignored signals and the blocked mask pass on to a new program, so both are set back: the
    // child starts with SIGPIPE and SIGCHLD at their defaults and nothing blocked.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    // The pointers lead into `argv`'s own strings, which outlive the call; the list must end with
    // a null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = search_path ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                         : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) return error(std::strerror(rc));
    return pid;
}

}  // namespace

Result<Outcome> run(const std::vector<std::string>& argv, const Options& options) {
    if (argv.empty() || argv[0].empty()) return error(std::strerror(ENOENT));
    // Fixed before the start, so starting the program counts towards the limit.
    const auto deadline = Clock::now() + options.time_limit;
    Fd read_end, write_end;
    if (options.max_output > 0) {
        int fds[2];
        // O_CLOEXEC keeps the pipe out of programs that other threads may start meanwhile; the
        // copy at descriptor 1 does not inherit the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) return error(std::strerror(errno));
        read_end.reset(fds[0]);
        write_end.reset(fds[1]);
    }
    auto pid = spawn(argv, write_end.get(), options.search_path);
    // Our copy of the write end has to go, or the read end would not report the end of the output.
    write_end.reset();
    if (!pid) return error(pid.error());
    // This descriptor turns readable when the process exits, so one poll can watch for both the
    // exit and the output.
    Fd exited(int(::syscall(SYS_pidfd_open, *pid, 0)));

    Outcome outcome;
    bool stop = false;
    while (!stop) {
        pollfd watched[2] = {{exited.get(), POLLIN, 0}, {read_end.get(), POLLIN, 0}};
        int ready = ::poll(watched, read_end.get() >= 0 ? 2 : 1, milliseconds_until(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && Clock::now() >= deadline) {
            outcome.timed_out = true;
            break;
        }
        // Output is handled before the exit, so what a finished program left in the pipe is still
        // collected.
        if (read_end.get() >= 0 && (watched[1].revents & (POLLIN | POLLHUP))) {
            char buffer[65536];
            ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
            if (got > 0) {
                outcome.output.append(buffer, std::size_t(got));
                // Exactly max_output bytes are allowed. The test follows the append, so the output
                // can be longer than the cap: with a cap of 100, a first read of 4096 bytes is
                // kept whole.
                if (outcome.output.size() > options.max_output) {
                    outcome.output_over_cap = true;
                    stop = true;
                }
            } else if (got == 0 || errno != EINTR) {
                // At the end of the output, or on a real read error, only the exit is left to wait
                // for.
                read_end.reset();
            }
            continue;
        }
        // The program ended and nothing of its output is left unread (a child it left behind
        // may still hold the pipe; that is not waited for).
        if (watched[0].revents & POLLIN) break;
        if (exited.get() < 0 && read_end.get() < 0) break;
    }
    // The child has not been waited for yet, so its number cannot have passed to another process.
    if (outcome.timed_out || outcome.output_over_cap) ::kill(*pid, SIGKILL);
    int status = 0;
    while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exit_code = outcome.timed_out || outcome.output_over_cap ? -1 : decode_status(status);
    return outcome;
}

}  // namespace kova::platform::process
