// The proxy against a real HTTP server on loopback.
#include "framework/executors.hpp"
#include "http/http_request.hpp"
#include "lib/dispatcher.hpp"
#include "loopback_server_support.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace kova::http {
namespace {

using testing::LoopbackServer;

// Fixture whose tests share one server process. The server's log grows from test to test, so a
// test either notes the log size before it acts or looks at the newest entries only.
class Exchange : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Calls execute_http_request directly, without the dispatcher, and returns once the exchange
    // is over. Null `headers` are passed on as absent, which is not the same as an empty map.
    static Result<HttpResponse> send(const std::string& method, const std::string& url, Json headers = nullptr,
                                     std::optional<std::string> body = std::nullopt, HttpLimits limits = {}) {
        return execute_http_request(
            HttpRequest{url, method, headers.is_null() ? std::nullopt : std::optional<Json>(headers), std::move(body)}, limits);
    }

    // What the server received so far, oldest first (reads of the log are not in it).
    static Json received() {
        // The log is fetched through the proxy under test; a failed read gives an empty array.
        auto log = send("GET", server_->url("/log"));
        return log.ok() ? Json::parse(log->body) : Json::array();
    }

    static LoopbackServer* server_;
};

LoopbackServer* Exchange::server_ = nullptr;

TEST_F(Exchange, NotFoundWithJsonIsAnAnswer) {
    // Through the command, in the array form, as the page sends it.
    Json args{{"request", Json::array({server_->url("/not-found"), "GET", nullptr, nullptr})}};
    auto answer = lib::run_command("http_request", args, lib::Caller{"main"});
    ASSERT_TRUE(answer.ok()) << answer.error();
    // An HTTP error status is still a successful exchange: ok() tells whether an answer arrived,
    // not whether the server liked the request.
    EXPECT_EQ((*answer)["status"], 404);
    EXPECT_EQ((*answer)["statusText"], "Not Found");
    EXPECT_EQ((*answer)["headers"]["content-type"], "application/json");
    EXPECT_EQ((*answer)["body"], R"({"error":"missing"})");
    // The order of the keys is checked too. It holds only while Json keeps insertion order; a
    // sorted object would list "body" first.
    std::vector<std::string> keys;
    for (const auto& item : answer->items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "statusText", "headers", "body"}));
}

TEST_F(Exchange, NoContentGivesEmptyBody) {
    auto answer = send("DELETE", server_->url("/empty"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->status, 204u);
    EXPECT_EQ(answer->status_text, "No Content");
    EXPECT_EQ(answer->body, "");
}

TEST_F(Exchange, HeaderValueWithLineFeedIsRefusedBeforeAnyRequest) {
    // Counted before the call, so that an unchanged size afterwards shows that the refused request
    // never reached the server.
    std::size_t before = received().size();
    auto answer = send("POST", server_->url("/echo"), Json{{"X-Injected", "a\r\nEvil: 1"}}, "{}");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Invalid HTTP header value for X-Injected: failed to parse header value");
    Json log = received();
    EXPECT_EQ(log.size(), before);
}

TEST_F(Exchange, SendsOnlyTheCallersHeadersAndBodyBytes) {
    Json headers{{"Content-Type", "application/json"}, {"X-Latin", "caf\xc3\xa9"}, {"Empty", ""}};
    auto answer = send("PATCH", server_->url("/echo"), headers, R"({"name":"杯"})");
    ASSERT_TRUE(answer.ok()) << answer.error();
    Json echo = Json::parse(answer->body);
    EXPECT_EQ(echo["method"], "PATCH");
    EXPECT_EQ(echo["body"], R"({"name":"杯"})");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    EXPECT_EQ(echo["headers"]["empty"], "");
    // HTTP client libraries tend to add these two headers by themselves; the proxy must not send
    // them unless the caller did.
    EXPECT_FALSE(echo["headers"].contains("accept"));
    EXPECT_FALSE(echo["headers"].contains("user-agent"));
    // Bytes 0x80-0xFF go out as they are; the server reads them as Latin-1.
    EXPECT_EQ(echo["headers"]["x-latin"], "caf\xc3\x83\xc2\xa9");
}

TEST_F(Exchange, PostWithoutBodySaysZeroLength) {
    auto answer = send("POST", server_->url("/echo"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    Json echo = Json::parse(answer->body);
    // An absent body on a POST is still announced as a length of 0, and no content type is
    // invented for it.
    EXPECT_EQ(echo["headers"]["content-length"], "0");
    EXPECT_FALSE(echo["headers"].contains("content-type"));
}

TEST_F(Exchange, RepeatedSetCookieKeepsTheLast) {
    auto answer = send("GET", server_->url("/cookies"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The headers are an object with one value per name, so a repeated header has room for one
    // line only.
    EXPECT_EQ(answer->headers["set-cookie"], "second=2");
}

TEST_F(Exchange, NonAsciiResponseHeaderIsDropped) {
    auto answer = send("GET", server_->url("/non-ascii-header"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    // Only the header with the unreadable value goes missing; the exchange succeeds and the other
    // headers stay.
    EXPECT_FALSE(answer->headers.contains("x-latin"));
    EXPECT_EQ(answer->headers["x-plain"], "plain value");
}

struct BodyCase {
    const char* path;
    const char* text;
};

// Deriving from Exchange gives these cases send() and the server. GoogleTest treats the class as a
// suite of its own, so the set-up runs again and starts another server for it.
class BodyDecoding : public Exchange, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyDecoding, DecodesByTheDeclaredCharset) {
    auto answer = send("GET", server_->url(GetParam().path));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->body, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BodyDecoding,
                         ::testing::Values(BodyCase{"/latin1", "café über ©"},
                                           BodyCase{"/invalid-utf8", "ok \xEF\xBF\xBD\xEF\xBF\xBD end"}));

TEST_F(Exchange, RedirectToDisallowedHostIsRefusedWithoutLeakingTheToken) {
    std::size_t before = received().size();
    Json headers{{"Authorization", "Bearer secret-token-1"}, {"satoken", "secret-token-1"}};
    auto answer = send("GET", server_->url("/redirect?to=http://collector.evil.example/steal"), headers);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "HTTP request failed: redirect refused; caused by: HTTP host is not allowed: collector.evil.example");
    EXPECT_EQ(answer.error().find("secret-token-1"), std::string::npos);
    Json log = received();
    ASSERT_EQ(log.size(), before + 1);  // the redirecting request only
    // The log runs oldest first, so with `before` older entries the new request sits at index
    // `before`.
    EXPECT_EQ(log[before]["path"], "/redirect");
}

TEST_F(Exchange, EveryRedirectHopPassesTheChecks) {
    struct Case {
        const char* location;
        const char* cause;
    };
    // The three locations fail on the scheme, on a malformed host and on a host that only looks
    // like a private address. The causes are worded as they would be for a first URL, behind one
    // fixed redirect prefix.
    for (const Case& c : {Case{"ftp://localhost/file", "Unsupported HTTP URL scheme"},
                          Case{"http://a b/", "Invalid HTTP URL: Bad hostname"},
                          Case{"http://192.168.1.evil.example/", "HTTP host is not allowed: 192.168.1.evil.example"}}) {
        auto answer = send("GET", server_->url("/redirect?to=" + std::string(c.location)));
        ASSERT_FALSE(answer.ok()) << c.location;
        EXPECT_EQ(answer.error(), "HTTP request failed: redirect refused; caused by: " + std::string(c.cause));
    }
}

TEST_F(Exchange, CredentialsStayBehindWhenTheHostChanges) {
    // 127.0.0.1 -> localhost: the same server, another host.
    std::string next = "http://localhost:" + std::to_string(server_->port()) + "/echo";
    // X-Trace is the control: an ordinary header must survive the change of host, while the four
    // that identify the caller are dropped.
    Json headers{{"Authorization", "Bearer t"}, {"satoken", "t"}, {"X-Tenant-Id", "7"}, {"Cookie", "s=1"}, {"X-Trace", "keep"}};
    auto answer = send("GET", server_->url("/redirect?to=" + next), headers);
    ASSERT_TRUE(answer.ok()) << answer.error();
    Json echo = Json::parse(answer->body);
    // Header names show up in lower case in the echo, so they must be looked up that way; a search
    // for "Authorization" would find nothing even if the header had been sent.
    for (const char* name : {"authorization", "satoken", "x-tenant-id", "cookie"}) EXPECT_FALSE(echo["headers"].contains(name)) << name;
    EXPECT_EQ(echo["headers"]["x-trace"], "keep");
}

TEST_F(Exchange, SameHostRedirectKeepsCredentialsAndMethodRules) {
    struct Case {
        int status;
        const char* method;
        const char* arrives_as;
        const char* body;
    };
    for (const Case& c : {Case{302, "POST", "GET", ""}, Case{303, "PUT", "GET", ""}, Case{307, "POST", "POST", "payload"},
                          Case{308, "PATCH", "PATCH", "payload"}}) {
        auto answer = send(c.method, server_->url("/redirect?status=" + std::to_string(c.status) + "&to=/echo"),
                           Json{{"Authorization", "Bearer t"}}, "payload");
        ASSERT_TRUE(answer.ok()) << answer.error();
        Json echo = Json::parse(answer->body);
        EXPECT_EQ(echo["method"], c.arrives_as) << c.status;
        EXPECT_EQ(echo["body"], c.body) << c.status;
        EXPECT_EQ(echo["headers"]["authorization"], "Bearer t") << c.status;
    }
}

TEST_F(Exchange, RedirectLoopEnds) {
    // The low limit of 3 ends the loop after a few hops, long before the 20-second timeout could
    // produce a different error.
    auto answer = send("GET", server_->url("/loop"), nullptr, std::nullopt, HttpLimits{std::chrono::seconds(20), 3});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "HTTP request failed: too many redirects");
}

TEST_F(Exchange, StalledServerHitsTheTimeout) {
    // The server would hold the answer back for 30 seconds, so the 500 ms limit has to fire first.
    // Only the start of the text is compared; the cause after it is left open.
    auto answer = send("GET", server_->url("/stall?seconds=30"), nullptr, std::nullopt, HttpLimits{std::chrono::milliseconds(500), 10});
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.error().starts_with("HTTP request failed: Timeout was reached; caused by: ")) << answer.error();
}

TEST_F(Exchange, BodyOverTheCapIsAnErrorAndNothingBelowItIs) {
    struct Case {
        std::size_t bytes;
        std::size_t cap;
        bool answered;
    };
    // The cap is inclusive: 4096 bytes pass a cap of 4096 and 4097 do not. The third row sends 3
    // MiB against a cap of 1 MiB, and the last shows that an empty body fits even a cap of 0.
    const Case cases[] = {{4096, 4096, true}, {4097, 4096, false}, {3u << 20, 1u << 20, false}, {0, 0, true}};
    for (const auto& c : cases) {
        HttpLimits limits;
        limits.max_body_bytes = c.cap;
        auto answer = send("GET", server_->url("/sized?bytes=" + std::to_string(c.bytes)), nullptr, std::nullopt, limits);
        ASSERT_EQ(answer.ok(), c.answered) << c.bytes;
        if (c.answered) {
            EXPECT_EQ(answer->body.size(), c.bytes);
        } else {
            EXPECT_EQ(answer.error(), "HTTP response read failed: response body larger than " + std::to_string(c.cap) + " bytes");
        }
    }
}

// Requests that hang take only the network pool: a blocking command dispatched after more of them
// than any pool has threads is answered before the first of them.
TEST_F(Exchange, HungRequestsLeaveTheBlockingPoolFree) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> order;
    // The callbacks may run on several pool threads at once, so the mutex guards `order`; each one
    // wakes the wait below, which then counts again.
    auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
        changed.notify_all();
    };
    constexpr int kHung = 40;
    // Each request stalls for 3 seconds, which is the time the blocking command has to finish
    // ahead of them.
    const Json request{{"request", {{"url", server_->url("/stall?seconds=3")}, {"method", "GET"}}}};
    for (int i = 0; i < kHung; ++i)
        ASSERT_TRUE(lib::dispatch("http_request", request.dump(), {"main"}, [&](Result<Json>) { record("http"); }));
    ASSERT_TRUE(lib::dispatch("open_path", R"({"path":"/tmp"})", {"main"}, [&](Result<Json>) { record("blocking"); }));
    std::unique_lock lock(mutex);
    // Waits for all 41 callbacks, not just the first. They hold references to the mutex, the
    // condition variable and the vector on this stack frame, so the test must not return while one
    // is still to come.
    changed.wait(lock, [&] { return order.size() == kHung + 1; });
    lock.unlock();
    framework::shutdown_executors();  // no pool thread outlives the test
    EXPECT_EQ(order.front(), "blocking");
}

TEST_F(Exchange, RequestsInTurnShareOneConnection) {
    // The 404 in the middle shows that an error status does not cost the connection.
    for (const char* path : {"/echo", "/not-found", "/echo"}) ASSERT_TRUE(send("POST", server_->url(path), nullptr, "{}").ok());
    const Json log = received();
    ASSERT_GE(log.size(), 3u);
    std::vector<int> peers;
    // Only the last three entries belong to this test; earlier tests filled the rest. The size
    // assertion above keeps end() - 3 inside the array.
    for (auto entry = log.end() - 3; entry != log.end(); ++entry) peers.push_back((*entry)["peer"].get<int>());
    EXPECT_EQ(peers, (std::vector<int>(3, peers.front())));
}

TEST_F(Exchange, RefusedConnectionIsARequestFailure) {
    // Counts on nothing listening on port 1 of the loopback address.
    auto answer = send("GET", "http://127.0.0.1:1/");
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.error().starts_with("HTTP request failed: ")) << answer.error();
}

}  // namespace
}  // namespace kova::http
