// Everything the proxy decides before it opens a connection: argument reading, method, URL,
// scheme, host and header checks.
#include "http/http_request.hpp"
#include "http/target_url.hpp"
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

namespace kova::http {
namespace {

const HostAllowList kList{"kovaapi.io", "192.168.1.", ".tunnel-free.app"};

struct ArgumentCase {
    const char* args;
    const char* error;  // empty: reading succeeds
};

class ArgumentReading : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentReading, ReadsObjectOrFourElementArray) {
    const auto& c = GetParam();
    // Only the shape of the arguments is judged at this stage, which is why "u" passes as a URL in
    // the rows below.
    auto read = read_http_request(Json::parse(c.args).at("request"));
    if (std::string(c.error).empty())
        EXPECT_TRUE(read.ok()) << c.args << ": " << read.error();
    else
        EXPECT_EQ(read.ok() ? std::string("ok") : read.error(), c.error) << c.args;
}

// The array form goes by position (url, method, headers, body) and needs exactly four elements, so
// null marks an absent header map or body; three or five elements are refused by length. The
// object form may leave out headers and body, and it ignores unknown keys such as "extra".
INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentReading,
    ::testing::Values(
        ArgumentCase{R"({"request":{"url":"http://localhost/","method":"GET"}})", ""},
        ArgumentCase{R"({"request":{"url":"u","method":"GET","headers":null,"body":null,"extra":1}})", ""},
        ArgumentCase{R"({"request":["http://localhost/","POST",{"a":"b"},"body"]})", ""},
        ArgumentCase{R"({"request":["http://localhost/","GET",null,null]})", ""},
        ArgumentCase{R"({"request":{"method":"GET"}})", "missing field `url`"},
        ArgumentCase{R"({"request":{"url":"u"}})", "missing field `method`"},
        ArgumentCase{R"({"request":{"url":5,"method":"GET"}})", "invalid type: integer `5`, expected a string"},
        ArgumentCase{R"({"request":{"url":"u","method":"GET","headers":"x"}})", "invalid type: string \"x\", expected a map"},
        ArgumentCase{R"({"request":{"url":"u","method":"GET","headers":{"a":1}}})", "invalid type: integer `1`, expected a string"},
        ArgumentCase{R"({"request":{"url":"u","method":"GET","body":{}}})", "invalid type: map, expected a string"},
        ArgumentCase{R"({"request":["u","GET",null]})", "invalid length 3, expected struct HttpRequest with 4 elements"},
        ArgumentCase{R"({"request":["u","GET",null,null,null]})", "invalid length 5, expected fewer elements in array"},
        ArgumentCase{R"({"request":[null,"GET",null,null]})", "invalid type: null, expected a string"},
        ArgumentCase{R"({"request":"http://localhost/"})", "invalid type: string \"http://localhost/\", expected struct HttpRequest"}));

// Through run_command the reader's text gains a prefix that names the argument and the command.
// The part after the prefix, "missing field `url`", is what read_http_request gives alone in the
// table above.
TEST(HttpRequestCommand, ArgumentFaultsCarryTheCommandsPrefix) {
    auto missing = lib::run_command("http_request", Json::object(), lib::Caller{"main"});
    EXPECT_EQ(missing.error(), "invalid args `request` for command `http_request`: command http_request missing required key request");
    auto field = lib::run_command("http_request", Json::parse(R"({"request":{"method":"GET"}})"), lib::Caller{"main"});
    EXPECT_EQ(field.error(), "invalid args `request` for command `http_request`: missing field `url`");
}

struct CheckCase {
    const char* method;
    const char* url;
    // Null stands for a request without headers.
    Json headers;
    const char* error;
};

class RequestChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RequestChecks, FailWithTheirOwnText) {
    const auto& c = GetParam();
    HttpRequest request{c.url, c.method, c.headers.is_null() ? std::nullopt : std::optional<Json>(c.headers), std::nullopt};
    // The list is passed in, so the rows depend on kList and not on the default one. Each row has
    // to fail before a connection is opened.
    auto answer = execute_http_request(request, {}, kList);
    ASSERT_FALSE(answer.ok()) << c.url;
    EXPECT_EQ(answer.error(), c.error);
}

// A row shows its own text only if the checks before it pass, so the header rows use localhost,
// which is allowed. Methods are case-sensitive: "get" is well formed but unsupported, while an
// empty method or one with a space is no method at all. The refused host is reported as compared,
// in lower case and without its port. In header values the control character 7F is refused just
// like a line feed.
INSTANTIATE_TEST_SUITE_P(
    Texts, RequestChecks,
    ::testing::Values(
        CheckCase{"get", "https://api.kovaapi.io/", nullptr, "Unsupported HTTP method: get"},
        CheckCase{"HEAD", "https://api.kovaapi.io/", nullptr, "Unsupported HTTP method: HEAD"},
        CheckCase{"", "https://api.kovaapi.io/", nullptr, "Invalid HTTP method: invalid HTTP method"},
        CheckCase{"GE T", "https://api.kovaapi.io/", nullptr, "Invalid HTTP method: invalid HTTP method"},
        CheckCase{"GET", "/relative/path", nullptr, "Invalid HTTP URL: Bad scheme"},
        CheckCase{"GET", "http://a b/", nullptr, "Invalid HTTP URL: Bad hostname"},
        CheckCase{"GET", "ftp://api.kovaapi.io/file", nullptr, "Unsupported HTTP URL scheme"},
        CheckCase{"GET", "https://evilkovaapi.io/", nullptr, "HTTP host is not allowed: evilkovaapi.io"},
        CheckCase{"GET", "https://API.Evil.Example:443/", nullptr, "HTTP host is not allowed: api.evil.example"},
        CheckCase{"GET", "http://192.168.1.evil.example/", nullptr, "HTTP host is not allowed: 192.168.1.evil.example"},
        CheckCase{"POST", "http://localhost:1/", Json{{"x-bad", "a\nb"}}, "Invalid HTTP header value for x-bad: failed to parse header value"},
        CheckCase{"POST", "http://localhost:1/", Json{{"x-bad", "a\x7f"}}, "Invalid HTTP header value for x-bad: failed to parse header value"},
        CheckCase{"POST", "http://localhost:1/", Json{{"bad name", "v"}}, "Invalid HTTP header name bad name: invalid HTTP header name"},
        CheckCase{"POST", "http://localhost:1/", Json{{"", "v"}}, "Invalid HTTP header name : invalid HTTP header name"}));

struct UrlCase {
    const char* url;
    // The normalised form without the port, on which the allow list decides.
    const char* host;
    // The URL as it will be requested, which can differ from `host` in letter case.
    const char* wire;
};

class TargetUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(TargetUrls, SerialiseTheHostBeforeDeciding) {
    // Deciding on the parsed host and not on the raw text means that different spellings of one
    // address get one answer.
    auto target = check_target_url(GetParam().url, kList);
    ASSERT_TRUE(target.ok()) << target.error();
    EXPECT_EQ(target->host, GetParam().host);
    EXPECT_EQ(target->url, GetParam().wire);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TargetUrls,
    ::testing::Values(UrlCase{"HTTPS://Api.KovaApi.IO:8443/a?b=1#frag", "api.kovaapi.io", "https://Api.KovaApi.IO:8443/a?b=1"},
                      UrlCase{"http://bücher.kovaapi.io/", "xn--bcher-kva.kovaapi.io", "http://xn--bcher-kva.kovaapi.io/"},
                      UrlCase{"http://127.1:9/", "127.0.0.1", "http://127.0.0.1:9/"},
                      UrlCase{"http://[0:0:0:0:0:0:0:1]:65000/", "[::1]", "http://[::1]:65000/"},
                      UrlCase{"http://192.168.1.7/", "192.168.1.7", "http://192.168.1.7/"},
                      UrlCase{" \thttp://local\nhost:8/a\r\n", "localhost", "http://localhost:8/a"},
                      UrlCase{"http://localhost/\xE6\x9D\xAF x?q=\xE6\x9D\xAF b&r=http://a b/", "localhost",
                              "http://localhost/%E6%9D%AF%20x?q=%E6%9D%AF%20b&r=http://a%20b/"}));

}  // namespace
}  // namespace kova::http
