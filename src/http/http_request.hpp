#pragma once
// The HTTP proxy command: one request to an allowed host with a fresh client, answered with
// status, reason, headers and body text. Any status, 4xx and 5xx included, is an answer.
#include "framework/result.hpp"
#include "http/allow_list.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace kova::http {

struct HttpRequest {
    std::string url;
    std::string method;
    std::optional<Json> headers;  // an object of string values
    std::optional<std::string> body;
};

struct HttpResponse {
    unsigned status = 0;
    std::string status_text;
    Json headers = Json::object();
    std::string body;
};

struct HttpLimits {
    std::chrono::milliseconds total_timeout{60'000};  // the whole call, redirects included
    unsigned max_redirects = 10;
    // The body of one response. The backend's largest answers (a page of synchronised rows) are a
    // few megabytes; a body past this would only exhaust the shell and then the page.
    std::size_t max_body_bytes = 64u << 20;
};

// Reads the command argument: an object with `url`, `method`, `headers`, `body`, or an array of
// exactly those four in that order. The error is the reader's reason text.
Result<HttpRequest> read_http_request(const Json& value);

Result<HttpResponse> execute_http_request(const HttpRequest& request, const HttpLimits& limits = {},
                                          const HostAllowList& allow = built_in_allow_list());

Json to_json(const HttpResponse& response);

}  // namespace kova::http
