// The HTTP proxy command against a loopback server answering 2 KB: round-trip percentiles
// through the dispatcher's blocking lane, a bare libcurl request as the reference, and the
// process's descriptors and threads before and after 1,000 calls.
#include "framework/executors.hpp"
#include "lib/dispatcher.hpp"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every connection with one 2 KB JSON body and closes it (the proxy never reuses one).
// It runs in a child process, so the descriptors counted below are the proxy's alone.
class TwoKilobyteServer {
public:
    // The port stays zero in the address, so the kernel picks a free one and getsockname reads it
    // back. Listening starts before the fork, so a connection made before the child reaches accept
    // waits in the queue and no ready signal is needed.
    TwoKilobyteServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 64);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // The fixed text around the filler is 11 characters, 9 before and 2 after, so the body is
        // exactly 2048 bytes.
        std::string body = "{\"data\":\"" + std::string(2048 - 11, 'x') + "\"}";
        answer_ = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body;
        child_ = fork();
        // The child inherits the listening socket and the finished answer. It loops in serve until
        // the destructor's signal ends it.
        if (child_ == 0) {
            serve();
            _exit(0);
        }
        // The child has its own copy of the socket, so the port stays open while the parent's
        // descriptor goes.
        close(listener_);
    }
    ~TwoKilobyteServer() {
        kill(child_, SIGTERM);
        // Waiting after the signal collects the child, so no zombie process is left.
        waitpid(child_, nullptr, 0);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/answer"; }

private:
    void serve() {
        for (;;) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char chunk[4096];
            // The request head may arrive in several pieces, so reading goes on until the blank
            // line that ends it. End of stream or an error also stops the wait.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(client, chunk, sizeof chunk);
                if (n <= 0) break;
                request.append(chunk, static_cast<std::size_t>(n));
            }
            (void)!write(client, answer_.data(), answer_.size());
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::string answer_;
    pid_t child_ = -1;
};

// Created on first use. The benchmark asks for the URL before its first proxy call, so the fork
// happens before that call can start pool threads.
TwoKilobyteServer& server() {
    static TwoKilobyteServer instance;
    return instance;
}

// The count includes the descriptor that the directory walk itself opens. It is there both before
// and after, so it cancels out in the difference.
std::size_t open_descriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

std::size_t thread_count() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
    return 0;
}

// One page call as the bridge makes it: dispatch, then wait for the reply.
double proxy_call_us(const kova::Json& args) {
    std::promise<bool> done;
    auto start = Clock::now();
    kova::lib::dispatch("http_request", args.dump(), kova::lib::Caller{"main"},
                        [&done](kova::Result<kova::Json> answer) { done.set_value(answer.ok() && (*answer)["status"] == 200); });
    bool ok = done.get_future().get();
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!ok) std::fprintf(stderr, "proxy call failed\n");
    return elapsed;
}

// The same call on the calling thread: the proxy's own work without the lane hand-over.
double direct_call_us(const kova::Json& args) {
    auto start = Clock::now();
    auto answer = kova::lib::run_command("http_request", args, kova::lib::Caller{"main"});
    if (!answer.ok()) std::fprintf(stderr, "direct call failed\n");
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// libcurl takes any other return value as a write error, and without a callback it would write the
// body to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

double bare_curl_us(const std::string& url) {
    auto start = Clock::now();
    // A fresh handle for each call means a new connection each time, which matches how the proxy
    // works.
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double> samples, const char* prefix) {
    std::sort(samples.begin(), samples.end());
    // Needs at least one sample. With 1,000, p50 is index 499 and p95 is index 949, both rounded
    // down from the rank in the sorted copy.
    auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))]; };
    state.counters[std::string(prefix) + "p50_us"] = at(0.50);
    state.counters[std::string(prefix) + "p95_us"] = at(0.95);
}

void BM_ProxyRoundTrip2KB(benchmark::State& state) {
    kova::Json args{{"request", {{"url", server().url()}, {"method", "GET"}, {"headers", {{"accept", "application/json"}}}}}};
    for (int i = 0; i < 20; ++i) proxy_call_us(args);  // starts the pool threads
    const std::size_t fds_before = open_descriptors();
    const std::size_t threads_before = thread_count();
    std::vector<double> proxy, direct, bare;
    // The three kinds of call take turns, so a change in machine load affects them alike. The
    // library's own time covers all three together; the separate figures are in the counters.
    for (auto _ : state) {
        proxy.push_back(proxy_call_us(args));
        direct.push_back(direct_call_us(args));
        bare.push_back(bare_curl_us(server().url()));
    }
    report(state, proxy, "proxy_");
    report(state, direct, "direct_");
    report(state, bare, "bare_curl_");
    // Both counts become doubles before subtracting, so a drop from 40 to 38 shows as -2 instead
    // of wrapping around as an unsigned number would.
    state.counters["fd_growth"] = static_cast<double>(open_descriptors()) - static_cast<double>(fds_before);
    state.counters["thread_growth"] = static_cast<double>(thread_count()) - static_cast<double>(threads_before);
    // Comes after the counters are taken, so that ending the pool does not change the thread
    // growth.
    kova::framework::shutdown_executors();
}
// With a fixed count the library does not repeat the body to find a suitable one. That matters
// here because the body shuts the executors down at its end.
BENCHMARK(BM_ProxyRoundTrip2KB)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
