// Reads the end of the log file for the page's failure screen and issue reports.
#include "logging/commands.hpp"

#include "framework/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kova::logging {
namespace {

constexpr std::uint64_t kDefaultTailLines = 200;
constexpr std::uint64_t kMaxTailLines = 2000;
constexpr std::size_t kChunkBytes = 64 * 1024;

Error read_failure(const std::string& reason) { return kova::error("讀取日誌文件失敗: " + reason); }

// The path as the page sees it in the error text: in double quotes, quotes and backslashes escaped.
std::string quoted(const std::filesystem::path& path) {
    std::string out = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads [offset, offset + size) in full.
bool read_at(int fd, off_t offset, char* into, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::pread(fd, into, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        into += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// Splits at line feeds, dropping a carriage return that sits directly before one, and joins
// the lines again with bare line feeds.
std::string normalise_line_ends(std::string_view text, bool ended_by_line_feed) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text.find('\n', start);
        bool last = lf == std::string_view::npos;
        std::string_view line = text.substr(start, last ? std::string_view::npos : lf - start);
        if ((!last || ended_by_line_feed) && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += line;
        if (last) break;
        out += '\n';
        start = lf + 1;
    }
    return out;
}

}  // namespace

Result<std::string> read_tail(const std::filesystem::path& file, std::size_t count) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return kova::error("日誌文件不存在：" + quoted(file));
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return read_failure(std::strerror(errno));
    if (::fstat(fd.get(), &st) != 0) return read_failure(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return read_failure(std::strerror(EISDIR));
    if (count == 0 || st.st_size == 0) return std::string();

    // Collect chunks from the end until `count` line feeds precede the last line's end.
    const off_t size = st.st_size;
    std::string tail;  // the bytes [offset, size)
    off_t offset = size;
    std::size_t line_feeds = 0;
    bool ends_with_line_feed = false;
    std::size_t cut = std::string::npos;  // index in `tail` of the line feed before the first kept line
    while (offset > 0 && cut == std::string::npos) {
        std::size_t chunk = std::size_t(std::min<off_t>(offset, off_t(kChunkBytes)));
        offset -= off_t(chunk);
        std::string piece(chunk, '\0');
        if (!read_at(fd.get(), offset, piece.data(), chunk)) return read_failure(std::strerror(errno));
        if (offset + off_t(chunk) == size) ends_with_line_feed = piece.back() == '\n';
        std::size_t scan_end = chunk;
        if (offset + off_t(chunk) == size && ends_with_line_feed) --scan_end;  // a final line feed ends no line
        for (std::size_t i = scan_end; i-- > 0;) {
            if (piece[i] == '\n' && ++line_feeds == count) {
                cut = i;
                break;
            }
        }
        tail.insert(0, piece);
    }
    std::string_view kept(tail);
    if (cut != std::string::npos) kept.remove_prefix(cut + 1);
    if (ends_with_line_feed) kept.remove_suffix(1);
    if (!valid_utf8(kept)) return read_failure("stream did not contain valid UTF-8");
    return normalise_line_ends(kept, ends_with_line_feed);
}

Result<Json> read_log_tail(std::optional<std::uint64_t> lines) {
    const std::uint64_t count = lines ? std::min(*lines, kMaxTailLines) : kDefaultTailLines;
    auto dir = framework::app_log_dir();
    if (!dir) return kova::error("無法獲取日誌目錄: " + dir.error());
    auto text = read_tail(*dir / "app.log", std::size_t(count));
    if (!text) return Error{text.error()};
    return Json(*text);
}

}  // namespace kova::logging
