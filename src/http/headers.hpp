#pragma once
// Header rules of the proxy: what a caller may send and which response headers reach the page.
#include "framework/result.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kova::http {

// Names in lower case, each at most once, in the order first inserted.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Builds the request headers from the caller's JSON object (string values, already read).
// A later name that differs only in letter case replaces the earlier value.
Result<HeaderList> build_request_headers(const Json& headers);

// Removes the headers that must not follow a redirect to another host.
void drop_credentials(HeaderList& headers);

// Collects the headers of one response, fed raw header lines as they arrive. A status line
// starts a new response (interim 1xx answers and redirect hops are forgotten).
class ResponseHeaders {
public:
    void add_line(std::string_view line);
    const Json& values() const { return values_; }
    std::string content_type() const;

private:
    Json values_ = Json::object();
};

}  // namespace kova::http
