#include "http/http_request.hpp"

#include "http/body_text.hpp"
#include "http/error_chain.hpp"
#include "http/headers.hpp"
#include "http/redirects.hpp"
#include "http/status_text.hpp"
#include "http/target_url.hpp"
#include "http/text.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace kova::http {
namespace {

using Clock = std::chrono::steady_clock;

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using HeaderLines = std::unique_ptr<curl_slist, ListFree>;

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Clients of finished requests, kept with their open connections: a new client per request opened a new
// connection each time, so every call to an https backend paid a new handshake. A client serves one
// request at a time; its options are cleared before it is used again (its connections stay).
class ClientPool {
public:
    Easy take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                Easy easy = std::move(idle_.back());
                idle_.pop_back();
                curl_easy_reset(easy.get());
                return easy;
            }
        }
        return Easy(curl_easy_init());
    }

    void give_back(Easy easy) {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kKept) idle_.push_back(std::move(easy));
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<Easy> idle_;
};

ClientPool& client_pool() {
    static auto* pool = new ClientPool();  // left for the process's end: clients may still be in use at exit
    return *pool;
}

// A client from the pool for the length of one request.
class PooledClient {
public:
    PooledClient() : easy_(client_pool().take()) {}
    ~PooledClient() {
        if (easy_) client_pool().give_back(std::move(easy_));
    }
    PooledClient(const PooledClient&) = delete;
    PooledClient& operator=(const PooledClient&) = delete;
    CURL* get() const { return easy_.get(); }
    explicit operator bool() const { return easy_ != nullptr; }

private:
    Easy easy_;
};

Status check_method(const std::string& method) {
    static constexpr std::array<std::string_view, 5> kAccepted{"GET", "POST", "PUT", "DELETE", "PATCH"};
    if (!is_token(method)) return error("Invalid HTTP method: invalid HTTP method");
    if (std::find(kAccepted.begin(), kAccepted.end(), method) == kAccepted.end())
        return error("Unsupported HTTP method: " + method);
    return ok_status();
}

// What one exchange gave back; the raw body bytes stay undecoded until the final answer.
struct Exchange {
    unsigned status = 0;
    ResponseHeaders headers;
    std::string body;
};

// Header-phase bookkeeping: a failure after the final response's headers is a body-read failure.
struct Receiver {
    ResponseHeaders headers;
    std::string body;
    std::size_t max_body_bytes = 0;
    long last_status = 0;
    bool final_headers_done = false;
    bool body_too_large = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        auto space = line.find(' ');
        receiver->last_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (line == "\r\n" || line == "\n") {
        if (receiver->last_status >= 200) receiver->final_headers_done = true;
    }
    receiver->headers.add_line(line);
    return size * count;
}

// A body that grows past the cap ends the transfer: answering less than was given makes the
// client stop with a write error.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const std::size_t n = size * count;
    if (n > receiver->max_body_bytes - receiver->body.size()) {
        receiver->body_too_large = true;
        return 0;
    }
    receiver->body.append(data, n);
    return n;
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& entry) { return entry.first == name; });
}

// The caller's headers and nothing else: the client's own Accept, Content-Type and Expect lines
// are switched off unless the caller set them.
Result<HeaderLines> header_lines(const HeaderList& headers) {
    HeaderLines lines;
    auto append = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(lines.get(), line.c_str());
        if (next == nullptr) return false;
        lines.release();
        lines.reset(next);
        return true;
    };
    for (const auto& [name, value] : headers)
        if (!append(value.empty() ? name + ";" : name + ": " + value)) return error("out of memory");
    for (std::string_view own : {"accept", "content-type", "expect"})
        if (!has_header(headers, own) && !append(std::string(own) + ":")) return error("out of memory");
    return lines;
}

ChainedError curl_failure(CURLcode code, const char* detail) {
    ChainedError failure{curl_easy_strerror(code), {}};
    if (detail[0] != '\0' && failure.text != detail) failure.causes.emplace_back(detail);
    return failure;
}

Result<Exchange> perform(const TargetUrl& target, const Hop& hop, Clock::time_point deadline, std::size_t max_body_bytes) {
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0)
        return error(format_error_chain("HTTP request failed", curl_failure(CURLE_OPERATION_TIMEDOUT, "")));

    PooledClient easy;
    if (!easy) return error(format_error_chain("HTTP client build failed", {"the HTTP library gave no client", {}}));
    auto lines = header_lines(hop.headers);
    if (!lines.ok()) return error(format_error_chain("HTTP client build failed", {lines.error(), {}}));

    std::array<char, CURL_ERROR_SIZE> detail{};
    Receiver receiver;
    receiver.max_body_bytes = max_body_bytes;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail.data());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, target.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines->get());
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &receiver);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &receiver);
    // Methods that carry content say how much, even when there is none.
    const bool sends_body = hop.body.has_value() || hop.method == "POST" || hop.method == "PUT" || hop.method == "PATCH";
    if (sends_body) {
        // The client reads the bytes in place; `hop` outlives the transfer.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body ? hop.body->size() : 0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, hop.body ? hop.body->c_str() : "");
    }

    CURLcode code = curl_easy_perform(h);
    if (receiver.body_too_large)
        return error(format_error_chain("HTTP response read failed",
                                        {"response body larger than " + std::to_string(max_body_bytes) + " bytes", {}}));
    if (code != CURLE_OK) {
        const char* context = receiver.final_headers_done ? "HTTP response read failed" : "HTTP request failed";
        return error(format_error_chain(context, curl_failure(code, detail.data())));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return Exchange{static_cast<unsigned>(status), std::move(receiver.headers), std::move(receiver.body)};
}

}  // namespace

Result<HttpResponse> execute_http_request(const HttpRequest& request, const HttpLimits& limits, const HostAllowList& allow) {
    if (auto method = check_method(request.method); !method.ok()) return Error{method.error()};
    auto target = check_target_url(request.url, allow);
    if (!target.ok()) return Error{target.error()};

    init_curl_once();
    Hop hop{request.method, {}, request.body};
    if (request.headers) {
        auto headers = build_request_headers(*request.headers);
        if (!headers.ok()) return Error{headers.error()};
        hop.headers = std::move(*headers);
    }

    const auto deadline = Clock::now() + limits.total_timeout;
    for (unsigned redirects = 0;; ++redirects) {
        auto exchange = perform(*target, hop, deadline, limits.max_body_bytes);
        if (!exchange.ok()) return Error{exchange.error()};
        const Json& values = exchange->headers.values();
        auto location = values.find("location");
        if (!is_redirect(exchange->status) || location == values.end()) {
            return HttpResponse{exchange->status, std::string(status_text(exchange->status)), values,
                                decode_body(exchange->body, exchange->headers.content_type())};
        }
        if (redirects == limits.max_redirects) return error(format_error_chain("HTTP request failed", {"too many redirects", {}}));
        auto next = follow_redirect(*target, exchange->status, location->get<std::string>(), hop, allow);
        if (!next.ok()) return Error{next.error()};
        target = std::move(next);
    }
}

}  // namespace kova::http
