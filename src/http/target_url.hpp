#pragma once
// Turns URL text into a target the proxy may request: parsed, http(s) only, with a host on the
// allow-list. Used for the caller's URL and again for every redirect hop.
#include "framework/result.hpp"
#include "http/allow_list.hpp"

#include <string>
#include <string_view>

namespace kova::http {

struct TargetUrl {
    std::string url;     // serialised, host in punycode; what goes on the wire
    std::string scheme;  // "http" or "https"
    std::string host;    // lower-cased serialised host ("[::1]" for IPv6)
};

// Parses `text`, resolved against `base` when `base` is not empty (a redirect's Location), and
// applies the scheme, host and allow-list checks. Errors are the command's own texts.
Result<TargetUrl> check_target_url(std::string_view text, const HostAllowList& allow, std::string_view base = {});

}  // namespace kova::http
