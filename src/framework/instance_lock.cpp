/*
 * Guards a data folder with a non-blocking flock on a file inside it, and tells a start that finds
 * the lock held which process holds it. The holder writes its process id into the file after
 * locking it, and a later start reads that id back. The separate stopped check takes such an id
 * and looks the process up under /proc.
 */
#include "framework/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace kova::framework::instance_lock {
namespace {

std::optional<long> read_pid(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    // An empty file, as between the holder's lock and its write, gives nothing, and so do text
    // without a leading number and an id of zero or less; "4711\n" gives 4711.
    if (n <= 0) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

Outcome take(const std::filesystem::path& data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (!ec) std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ec);
    const auto path = data_dir / "instance.lock";
    // Kept open for the life of the process: closing it would drop the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "instance lock %s not taken: %s\n", path.c_str(), std::strerror(errno));
        return {true, std::nullopt};
    }
    // LOCK_NB makes a second start fail here at once instead of waiting for the first to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Outcome held{false, read_pid(fd)};
        ::close(fd);
        return held;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied only under the lock, so a start that loses leaves the holder's id in place, and
    // emptied before writing, so a longer old id leaves no digits behind. A failed write is
    // reported, but the lock stays held.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        std::fprintf(stderr, "instance lock %s: process id not written: %s\n", path.c_str(), std::strerror(errno));
    return {true, std::nullopt};
}

bool is_stopped(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const auto close = line.rfind(')');
    // In "7 (a b) T 1" the last ')' is at index 6 and the state at 8, past one space.
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state == 'T' || state == 't';
}

}  // namespace kova::framework::instance_lock
