// The log's targets: standard output and the log file, written under one lock so that records
// from any thread reach each target whole.
#include "logging/logging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace kova::logging {
namespace {

struct Targets {
    std::mutex lock;
    std::vector<int> files;  // open descriptors of the attached files
};

Targets& targets() {
    static Targets state;
    return state;
}

std::string system_error(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Creates the folder and its missing parents readable by the user only; an existing log folder
// is made private as well.
Status create_private_dir(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> missing;
    for (auto p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return kova::error(system_error("cannot create", *it));
    if (::chmod(dir.c_str(), 0700) != 0) return kova::error(system_error("cannot protect", dir));
    return ok_status();
}

// Applies the size rule once, then opens the file for appending, private to the user. An
// oversized file becomes the one previous generation ("<name>.1", replacing an older one) rather
// than being deleted, so the log of a problem session survives the next start.
Result<int> open_log_file(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && std::uintmax_t(st.st_size) > kMaxKeptFileBytes) {
        auto previous = path;
        previous += ".1";
        if (::rename(path.c_str(), previous.c_str()) != 0) return kova::error(system_error("cannot restart", path));
        ::chmod(previous.c_str(), 0600);  // like the live file: customer details may be in it
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return kova::error(system_error("cannot open", path));
    if (::fchmod(fd, 0600) != 0) {
        std::string failure = system_error("cannot protect", path);
        ::close(fd);
        return kova::error(failure);
    }
    return fd;
}

// A record that cannot be written is lost; the program goes on.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(std::size_t(n));
    }
}

}  // namespace

Status attach(const std::filesystem::path& log_dir) {
    if (auto made = create_private_dir(log_dir); !made) return made;
    // One file: the one read_log_tail reads back. A second copy of every line under another name only
    // doubled what the program writes.
    const std::array<std::filesystem::path, 1> names{log_dir / "app.log"};
    std::vector<int> opened;
    for (const auto& path : names) {
        auto fd = open_log_file(path);
        if (!fd) {
            for (int f : opened) ::close(f);
            return Error{fd.error()};
        }
        opened.push_back(*fd);
    }
    auto& t = targets();
    std::lock_guard guard(t.lock);
    for (int f : t.files) ::close(f);
    t.files = std::move(opened);
    return ok_status();
}

void write(Level level, std::string_view target, std::string_view message) {
    if (level == Level::Debug || level == Level::Trace) return;
    const std::string record = format_record(level, target, message, std::chrono::system_clock::now());
    auto& t = targets();
    std::lock_guard guard(t.lock);
    write_all(STDOUT_FILENO, record);
    for (int f : t.files) write_all(f, record);
}

}  // namespace kova::logging
