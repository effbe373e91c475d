// The development backend with the large workspace (10,000 rooms, 100,000 messages, 5,000 customers, 500 memos,
// 2,000 tasks): its start-up time and memory, and one full paged fetch of the 10,000 rooms through the native
// HTTP proxy, as the synchronisation asks for them. Prints the figures as counters.
#include "child_process_support.hpp"
#include "http/http_request.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// An empty body is passed as no body at all, which is what the GET calls rely on. A transport
// error or a status other than 200 throws and ends the benchmark.
kova::Json send(const std::string& url, const std::string& method, const kova::Json& headers, const std::string& body = {}) {
    kova::http::HttpRequest request{url, method, headers, body.empty() ? std::nullopt : std::optional<std::string>(body)};
    auto answer = kova::http::execute_http_request(request);
    if (!answer) throw std::runtime_error(answer.error());
    if (answer->status != 200) throw std::runtime_error("status " + std::to_string(answer->status) + ": " + answer->body);
    return kova::Json::parse(answer->body);
}

// A kB figure ("VmRSS:", "Pss:", ...) of /proc/<pid>/status or smaps_rollup.
double kib(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // The key must start the line and includes its colon, so "Pss:" matches neither "SwapPss:"
        // nor "Pss_Anon:". The conversion skips the blanks and stops before the unit; a file or
        // key that is not found gives 0.
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    }
    return 0;
}

struct LargeBackend {
    // Owning the process here keeps the server running for as long as the static instance exists.
    std::unique_ptr<kova::testing::ChildProcess> process;
    std::string url;
    double startup_ms = 0;
    // The number the server reports about itself, used to find its entries under /proc.
    long pid = 0;
};

// Starts the server on the first call and gives the same instance to both benchmarks. If the start
// throws, the static stays uninitialised and the next call tries again.
LargeBackend& large_backend() {
    static LargeBackend backend = [] {
        LargeBackend b;
        auto server = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fake-backend/server.mjs";
        auto start = Clock::now();
        b.process = std::make_unique<kova::testing::ChildProcess>(std::vector<std::string>{"node", server.string(), "--port", "0", "--seed", "large"});
        std::string line = b.process->read_line();
        // Measured from just before the launch to the first output line, so the control requests
        // below are not counted.
        b.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        auto at = line.find("http://");
        if (at == std::string::npos) throw std::runtime_error("fake backend printed no address: " + line);
        b.url = line.substr(at, line.find_first_of(" \r", at) - at);
        b.pid = send(b.url + "/__control/instance", "GET", kova::Json::object())["pid"].get<long>();
        // The room requests carry this token, so it is registered before any caller gets the
        // backend.
        send(b.url + "/__control/tokens", "POST", {{"content-type", "application/json"}}, R"({"token":"bench-token"})");
        return b;
    }();
    return backend;
}

// The loop does no work and is there because the library needs one; the results are the counters.
// Registered ahead of the fetches, this benchmark by default reads the memory before they add
// load.
void LargeSeedStartup(benchmark::State& state) {
    auto& backend = large_backend();
    for (auto _ : state) benchmark::DoNotOptimize(backend.url);
    const std::string proc = "/proc/" + std::to_string(backend.pid);
    state.counters["startup_ms"] = backend.startup_ms;
    state.counters["rss_MiB"] = kib(proc + "/status", "VmRSS:") / 1024;
    state.counters["pss_MiB"] = kib(proc + "/smaps_rollup", "Pss:") / 1024;
    // Memory that belongs to this process alone is the sum of its clean and dirty private pages,
    // whereas the proportional figure above also counts a share of shared pages.
    state.counters["uss_MiB"] = (kib(proc + "/smaps_rollup", "Private_Clean:") + kib(proc + "/smaps_rollup", "Private_Dirty:")) / 1024;
}

constexpr const char* kWeightedRooms =
    "query WeightSyncRoomList($request: WeightSyncRequest!) { weightSyncRoomList(request: $request) { success msg data { weight hasNextPage "
    "totalCount items { id tenantId name lastSequence updateTime status sessionStatus sessionId type unreadCount avatarId isTop isMute "
    "memberCount serviceNumberId agentId ownerId isTransfer transferReason mergeTargetRoomId contactInfo { id name avatarId contactType status } "
    "lastMessage { type content sourceType sendTime senderId senderName } } } } }";

// Every service room, page after page, through the proxy the shell uses for GraphQL.
void FullRoomFetch(benchmark::State& state) {
    auto& backend = large_backend();
    // The page size is the benchmark's argument, so the same fetch is measured with large and
    // small pages.
    const int page_size = static_cast<int>(state.range(0));
    const kova::Json headers = {{"content-type", "application/json;charset=utf-8"}, {"apollo-require-preflight", "true"},
                                {"authorization", "Bearer bench-token"}, {"satoken", "bench-token"}, {"x-tenant-id", "tenant-demo-1"}};
    int pages = 0;
    size_t rooms = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // There is no limit set in advance: pages are asked for from index 0 until the server says
        // none follows. For 10,000 rooms that is 20 requests at 500 a page and 100 requests at 100
        // a page.
        for (int index = 0;; ++index) {
            kova::Json body = {{"query", kWeightedRooms}, {"operationName", "WeightSyncRoomList"},
                               {"variables", {{"request", {{"pageIndex", index}, {"pageSize", page_size}, {"serviceNumberId", "sn-demo-1"}, {"weight", 0}}}}}};
            auto data = send(backend.url + "/graphql", "POST", headers, body.dump())["data"]["weightSyncRoomList"]["data"];
            ++pages;
            rooms += data["items"].size();
            if (!data["hasNextPage"].get<bool>()) break;
        }
        // Time is added up per whole fetch, so it includes building each request and parsing each
        // answer.
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The totals run over all iterations, so the per-fetch figures divide by their number: 60
    // pages in 3 iterations are 20 per fetch. The rates divide by the summed time instead.
    state.counters["rooms_per_fetch"] = static_cast<double>(rooms) / static_cast<double>(state.iterations());
    state.counters["pages_per_fetch"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
    state.counters["pages_per_s"] = static_cast<double>(pages) / seconds;
    state.counters["rooms_per_s"] = static_cast<double>(rooms) / seconds;
}

}  // namespace

BENCHMARK(LargeSeedStartup)->Iterations(1)->Unit(benchmark::kMillisecond);
// Each page size runs as its own benchmark of three full fetches.
BENCHMARK(FullRoomFetch)->Arg(500)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
