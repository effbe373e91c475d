#pragma once
// One redirect step of the proxy, decided by hand so every hop passes the caller's checks: the
// target must be an allowed http(s) URL, https never goes down to http, credentials stay behind
// when the host changes, and 301/302/303 turn the request into a GET without content.
#include "framework/result.hpp"
#include "http/allow_list.hpp"
#include "http/headers.hpp"
#include "http/target_url.hpp"

#include <optional>
#include <string>

namespace kova::http {

// The request as it goes out on one hop.
struct Hop {
    std::string method;
    HeaderList headers;
    std::optional<std::string> body;
};

bool is_redirect(unsigned status);

// Moves `hop` on to the redirect's target; the error is the command's answer text.
Result<TargetUrl> follow_redirect(const TargetUrl& from, unsigned status, const std::string& location, Hop& hop,
                                  const HostAllowList& allow);

}  // namespace kova::http
