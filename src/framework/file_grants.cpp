/*
 * Turns a picked path into a one-time address and later trades that address for an open file
 * descriptor. lend() asks the program's policy what may be read and has add() record a loan with
 * the file's identity under a random token; open() removes the loan and checks it against the file
 * it actually opened. The policy and the loans share one mutex, which is held only for short table
 * work, not while the policy runs or files are opened.
 */
#include "framework/file_grants.hpp"

#include "framework/invoke_key.hpp"
#include "framework/scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace kova::framework::file_grants {
namespace {

constexpr std::string_view kPrefix = "/__kova_file/";
// open() refuses tokens of any other shape, so invoke_key::random_hex() must give exactly 32
// lowercase hex digits.
constexpr std::size_t kTokenLength = 32;

struct Loan {
    std::string window;
    std::string path;
    std::string content_type;
    Use use = Use::bytes;
    // Device, inode and size are noted when lending, for same_file() to compare when the file is
    // opened.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    Clock::time_point lent;
};

struct State {
    std::mutex mutex;
    std::string window;
    // Empty until set_policy() is called; until then lend() refuses every pick.
    Policy policy;
    std::map<std::string, Loan, std::less<>> loans;
};

State& state() {
    static State value;
    return value;
}

bool is_token(std::string_view text) {
    return text.size() == kTokenLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A different file moved to the same path has another inode, so it does not match even when its
// size is equal.
bool same_file(const Loan& loan, const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_dev == loan.device && info.st_ino == loan.inode && info.st_size == loan.size;
}

}  // namespace

void set_policy(std::string window, Policy policy) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.window = std::move(window);
    s.policy = std::move(policy);
}

Result<Json> lend(const std::string& window, const std::string& picked, Clock::time_point now) {
    Policy policy;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.policy || window != s.window) return error("files picked in window " + window + " cannot be read by its page");
        // Copied so it can run after the lock is released; the policy is the program's code and
        // may take its time. add() also takes this mutex, which cannot be locked twice by one
        // thread.
        policy = s.policy;
    }
    auto readable = policy(picked);
    if (!readable) return error(readable.error());
    auto token = add(window, readable->path, readable->content_type, now);
    if (!token) return error(token.error());
    Json details = std::move(readable->details);
    details["url"] = std::string(scheme::kOrigin) + address_path(*token);
    if (readable->picture) {
        // The second loan has its own token, so reading the scaled picture leaves the full file's
        // address unread. A picture thus takes two of the 16 places.
        auto scaled = add(window, readable->path, "image/jpeg", now, Use::scaled_picture);
        if (!scaled) return error(scaled.error());
        details["scaledUrl"] = std::string(scheme::kOrigin) + address_path(*scaled);
    }
    return details;
}

Result<std::string> add(const std::string& window, const std::string& path, std::string content_type, Clock::time_point now,
                        Use use) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return error("not a regular file: " + path);
    Loan loan{window, path, std::move(content_type), use, info.st_dev, info.st_ino, info.st_size, now};
    std::string token = invoke_key::random_hex();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Expired loans go first, so they do not push out ones still in use. A loan exactly two
    // minutes old counts as expired.
    std::erase_if(s.loans, [&](const auto& entry) { return now - entry.second.lent >= kLifetime; });
    // Leaves at most 15 loans, so the new one makes 16 at most.
    while (s.loans.size() >= kMostHeld) {
        auto oldest = std::min_element(s.loans.begin(), s.loans.end(),
                                       [](const auto& a, const auto& b) { return a.second.lent < b.second.lent; });
        s.loans.erase(oldest);
    }
    s.loans.emplace(token, std::move(loan));
    return token;
}

// The file is opened non-blocking so that a pipe put at the path cannot hang the call; the flag is
// cleared once the file is known to be regular.
Result<Opened> open(std::string_view token, std::string_view window, Clock::time_point now) {
    if (!is_token(token)) return error("not the address of a picked file");
    Loan loan;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        auto found = s.loans.find(token);
        if (found == s.loans.end()) return error("this file was not picked here, or was read already: pick it again");
        loan = std::move(found->second);
        // Removed under the lock before the other checks: of two requests with one token only one
        // finds the loan, and a failed attempt uses it up too.
        s.loans.erase(found);
    }
    // Checked here as well, because expired loans are swept out only when another is added.
    if (now - loan.lent >= kLifetime) return error("the pick of this file has expired: pick it again");
    if (loan.window != window) return error("this file was picked in another window");
    // Opened first and checked on what was opened: a file put in the picked one's place meanwhile is never read.
    int fd = ::open(loan.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return error("the picked file cannot be read: " + std::string(std::strerror(errno)));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !same_file(loan, info)) {
        ::close(fd);
        return error("the file changed after it was picked: pick it again");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Opened{fd, std::uint64_t(info.st_size), std::move(loan.content_type), loan.use};
}

std::string address_path(std::string_view token) { return std::string(kPrefix) + std::string(token); }

// A path shorter than the prefix gives a shorter substr and compares unequal, without throwing.
bool is_address(std::string_view path) { return path.substr(0, kPrefix.size()) == kPrefix; }

// The view points into `path`, so it must not outlive that text.
std::string_view token_of(std::string_view path) { return is_address(path) ? path.substr(kPrefix.size()) : std::string_view(); }

// The count includes expired loans not yet swept out. Descriptors already handed out by open()
// stay open.
std::size_t revoke_all() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t unread = s.loans.size();
    s.loans.clear();
    return unread;
}

}  // namespace kova::framework::file_grants
