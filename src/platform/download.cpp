/*
 * Downloads over https into memory or into a file. Both `fetch` and `to_file` fill a Sink and call
 * `transfer`, which makes one request per hop, passes every address through checked_url first, and
 * lets on_body feed successful answers to the sink. `to_file` collects the body under a temporary
 * name, then syncs, verifies and renames it, so the destination changes only in the last step.
 */
#include "platform/download.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kova::platform::download {
namespace {

constexpr int kMaxRedirects = 5;

struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }
};

// Copies the part out, because libcurl's string has to be returned with curl_free. A part the URL
// lacks gives nullopt.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

// The absolute https URL to request (resolved against `base` for a redirect), or why not.
Result<std::string> checked_url(const Request& request, std::string_view text, const std::string& base) {
    UrlHandle handle;
    // With a URL already in the handle, libcurl resolves the next one against it: a base path of
    // /x/y and a location of z give /x/z.
    if (!base.empty()) curl_url_set(handle.url, CURLUPART_URL, base.c_str(), 0);
    std::string owned(text);
    // The flag lets schemes unknown to libcurl parse, so they reach the scheme check below and get
    // its clearer message.
    if (curl_url_set(handle.url, CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return error("invalid URL: " + owned);
    auto scheme = url_part(handle.url, CURLUPART_SCHEME);
    if (!scheme || *scheme != "https") return error("only https downloads are allowed: " + owned);
    auto host = url_part(handle.url, CURLUPART_HOST, CURLU_PUNYCODE);
    // The predicate sees the host in its ASCII (punycode) form, the same form host_of returns. A
    // request without a predicate is refused for every host.
    if (!host || !request.host_allowed || !request.host_allowed(*host))
        return error("the host is not on the allow-list: " + (host ? *host : owned));
    auto full = url_part(handle.url, CURLUPART_URL, CURLU_PUNYCODE);
    if (!full) return error("invalid URL: " + owned);
    return *full;
}

// Where the body of one hop goes: nowhere unless the answer is a success.
struct Sink {
    // One sink serves all hops of a transfer. The two flags record why on_body stopped, since
    // libcurl reports both cases as the same write error.
    CURL* curl = nullptr;
    std::uint64_t max_bytes = 0;
    std::uint64_t received = 0;
    std::function<bool(const char*, std::size_t)> write;  // false: stop with a write failure
    bool write_failed = false;
    bool over_cap = false;
};

long status_of(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// libcurl passes 1 as the second argument, so `size` is the length in bytes. Returning any other
// number than `size` makes libcurl abort the transfer.
std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
    auto* sink = static_cast<Sink*>(user);
    long status = status_of(sink->curl);
    if (status < 200 || status > 299) return size;  // a redirect's or an error's body is dropped
    sink->received += size;
    // Checked before writing, so `write` never gets more than max_bytes in total. With a cap of
    // 100 and 90 bytes received, a chunk of 20 is dropped whole.
    if (sink->received > sink->max_bytes) {
        sink->over_cap = true;
        return 0;
    }
    if (!sink->write(data, size)) {
        sink->write_failed = true;
        return 0;
    }
    return size;
}

// `error` decides success, so every failure must give a text; `step` has meaning only then.
struct Outcome {
    long status = 0;
    std::string error;  // empty on success
    Step step = Step::Request;
};

Outcome transfer(const Request& request, Sink& sink) {
    auto url = checked_url(request, request.url, {});
    for (int hop = 0;; ++hop) {
        if (!url) return {0, url.error()};
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) return {0, "cannot start an HTTP transfer"};
        CURL* h = curl.get();
        char detail[CURL_ERROR_SIZE] = {};
        sink.curl = h;
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
        // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_URL, url->c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        // Redirects are followed by the loop instead, so each new location passes checked_url
        // before it is requested.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(request.stall_limit.count()));
        // Gives up when less than 1 byte per second arrives for the whole stall limit. There is no
        // limit on the total time, so a slow but moving download continues.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(request.stall_limit.count()));
        // Refuses at once when the announced length is too large; the count in on_body covers
        // answers that announce none.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_bytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        if (!request.authorities_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.authorities_file.c_str());
        CURLcode code = curl_easy_perform(h);
        // The sink's flags come before `code`, which would show only a general write error for
        // either.
        if (sink.write_failed) return {0, "write failed", Step::WriteFile};
        if (sink.over_cap || code == CURLE_FILESIZE_EXCEEDED)
            return {0, "the download is larger than " + std::to_string(request.max_bytes) + " bytes"};
        if (code != CURLE_OK) return {0, detail[0] ? detail : curl_easy_strerror(code)};
        long status = status_of(h);
        if (status >= 300 && status < 400) {
            char* location = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            if (location == nullptr) return {status, "HTTP status " + std::to_string(status) + " without a location"};
            // Hops 0 to 4 may send a request; a redirect answered on hop 4 ends the transfer here.
            if (hop + 1 >= kMaxRedirects) return {status, "too many redirects"};
            // `location` belongs to this hop's curl handle, so it is resolved before `continue`
            // destroys the handle. The current URL serves as the base until the new one replaces
            // it.
            url = checked_url(request, location, *url);
            continue;
        }
        if (status < 200 || status > 299) return {status, "HTTP status " + std::to_string(status)};
        return {status, {}};
    }
}

}  // namespace

std::optional<std::string> host_of(std::string_view url) {
    UrlHandle handle;
    std::string owned(url);
    if (curl_url_set(handle.url, CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    return url_part(handle.url, CURLUPART_HOST, CURLU_PUNYCODE);
}

Result<std::string> fetch(const Request& request) {
    std::string body;
    Sink sink;
    sink.max_bytes = request.max_bytes;
    sink.write = [&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    };
    // On failure the part of the body received so far is discarded with `body`.
    Outcome outcome = transfer(request, sink);
    if (!outcome.error.empty()) return error(outcome.error);
    return body;
}

std::optional<Failure> to_file(const Request& request, const std::filesystem::path& destination, const Verifier& verify) {
    // Placed beside the destination so that the final rename stays within one file system. A
    // leftover from an earlier run is removed first.
    const std::string temporary = destination.string() + ".download";
    ::unlink(temporary.c_str());
    int fd = -1;
    std::string create_error;
    // The file is made when the first byte of a successful answer arrives: a refused or failed
    // request leaves nothing behind.
    auto open_file = [&]() -> bool {
        // Later chunks find the file open and leave it alone, so it is truncated only once.
        if (fd >= 0) return true;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) create_error = std::strerror(errno);
        return fd >= 0;
    };
    Sink sink;
    sink.max_bytes = request.max_bytes;
    std::string write_error;
    sink.write = [&](const char* data, std::size_t size) {
        if (!open_file()) return false;
        // write() may take only part of the data: if 4096 of 16384 bytes go out, the loop
        // continues with the other 12288. An interrupted call is simply repeated.
        while (size > 0) {
            ssize_t wrote = ::write(fd, data, size);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                write_error = std::strerror(errno);
                return false;
            }
            data += wrote;
            size -= std::size_t(wrote);
        }
        return true;
    };
    Outcome outcome = transfer(request, sink);
    // Each failure after the transfer leaves through here, so the descriptor is closed and the
    // temporary file removed in one place.
    auto fail = [&](Step step, std::string text) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return Failure{step, std::move(text)};
    };
    // Tested first, because a failed open also makes the sink's write return false and would
    // otherwise be reported as a write failure.
    if (!create_error.empty()) return fail(Step::CreateFile, create_error);
    if (outcome.step == Step::WriteFile) return fail(Step::WriteFile, write_error.empty() ? outcome.error : write_error);
    if (!outcome.error.empty()) return fail(Step::Request, outcome.error);
    if (!open_file()) return fail(Step::CreateFile, create_error);  // an empty body
    // The data is forced to disk before the rename, so a crash cannot leave the final name on a
    // file whose content was never stored.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // Keeps `fail` from closing the descriptor a second time.
    fd = -1;
    if (!synced || !closed) return fail(Step::WriteFile, std::strerror(errno));
    // The verifier gets the complete, closed temporary file; a refusal leaves an existing
    // destination as it was. Without a verifier this step is skipped.
    if (verify)
        if (auto refused = verify(temporary)) return fail(Step::Verify, *refused);
    // Replaces an existing destination in one step, so readers see either the old file or the new
    // one.
    if (std::rename(temporary.c_str(), destination.c_str()) != 0) return fail(Step::SaveFile, std::strerror(errno));
    return std::nullopt;
}

}  // namespace kova::platform::download
