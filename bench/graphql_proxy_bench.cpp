// GraphQL round trip through the native HTTP proxy against the development backend on loopback:
// the page's tokenCheck and room list documents, as the proxy command sends them. Prints p50/p95.
#include "child_process_support.hpp"
#include "http/http_request.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The development backend as a child process; its first output line names its URL.
class FakeBackend {
public:
    // Starts the server with port 0, which lets the system choose a free port, so the address can
    // only be learned from the output. The script is found from this source file's path, two
    // levels up and then into tests.
    FakeBackend()
        : process_({"node",
                    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fake-backend/server.mjs").string(),
                    "--port", "0"}) {
        std::string line = process_.read_line();
        auto at = line.find("http://");
        if (at == std::string::npos) throw std::runtime_error("fake backend printed no address");
        // Cuts the address out of the line, ending at the first space or carriage return. If
        // neither follows, the count is still large enough to take the rest of the line.
        url_ = line.substr(at, line.find_first_of(" \r", at) - at);
    }
    const std::string& url() const { return url_; }

private:
    // Held as a member so that the server process lasts as long as this object.
    kova::testing::ChildProcess process_;
    std::string url_;
};

// Sends one JSON request and returns the parsed answer. A transport error or a status other than
// 200 throws, so a failed call never ends up among the samples.
kova::Json post(const std::string& url, const kova::Json& body, const kova::Json& headers) {
    kova::http::HttpRequest request{url, "POST", headers, body.dump()};
    auto answer = kova::http::execute_http_request(request);
    if (!answer) throw std::runtime_error(answer.error());
    if (answer->status != 200) throw std::runtime_error("status " + std::to_string(answer->status) + ": " + answer->body);
    return kova::Json::parse(answer->body);
}

// Shared body of both benchmarks. The static backend starts on the first call and serves both, so
// its start-up falls outside the timed loop.
void RoundTrip(benchmark::State& state, const char* operation, const char* query) {
    static FakeBackend backend;
    const std::string token = "bench-token";
    // The token has to be known to the backend before the loop, because the headers below send it
    // with every request.
    post(backend.url() + "/__control/tokens", {{"token", token}}, {{"content-type", "application/json"}});
    const kova::Json headers = {{"content-type", "application/json;charset=utf-8"},
                                {"apollo-require-preflight", "true"},
                                {"authorization", "Bearer " + token},
                                {"satoken", token},
                                {"x-tenant-id", "tenant-demo-1"}};
    const kova::Json body = {{"query", query}, {"variables", {{"request", {{"pageSize", 15}, {"refreshTime", 0}}}}}, {"operationName", operation}};
    std::vector<double> micros;
    for (auto _ : state) {
        // The interval covers writing the body as text, the exchange itself and parsing the
        // answer.
        auto start = std::chrono::steady_clock::now();
        auto answer = post(backend.url() + "/graphql", body, headers);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(answer);
    }
    std::sort(micros.begin(), micros.end());
    // Takes the sample at the rounded-down rank of the sorted list: with 300 samples, p50 is index
    // 149 (from 149.5) and p95 is index 284 (from 284.05). No samples give 0.
    auto at = [&](double q) { return micros.empty() ? 0.0 : micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p95_us"] = at(0.95);
}

constexpr const char* kTokenCheck = "query tokenCheck {\n  tokenCheck {\n    status\n    success\n    data\n    msg\n    code\n    timeCost\n  }\n}";
constexpr const char* kRoomList =
    "query EndRoomList($request: RoomListRequest!) {\n  endRoomList(request: $request) {\n    success\n    msg\n    data {\n"
    "      refreshTime\n      hasNextPage\n      items {\n        id\n        tenantId\n        name\n        lastSequence\n        updateTime\n"
    "        status\n        sessionStatus\n        type\n        unreadCount\n        contactInfo {\n          id\n          name\n        }\n"
    "        lastMessage {\n          type\n          content\n          sendTime\n        }\n      }\n    }\n  }\n}";

void TokenCheckRoundTrip(benchmark::State& state) { RoundTrip(state, "tokenCheck", kTokenCheck); }
void RoomListRoundTrip(benchmark::State& state) { RoundTrip(state, "EndRoomList", kRoomList); }

}  // namespace

BENCHMARK(TokenCheckRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(RoomListRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(300);
