/*
 * Decides whether an answer is a redirect and prepares the next hop. Both refusal checks come
 * before the first change to `hop`, so a refused redirect leaves the request as it was. Changes to
 * `hop` carry over to later hops, so removed headers do not come back.
 */
#include "http/redirects.hpp"

#include "http/error_chain.hpp"

#include <algorithm>

namespace kova::http {
namespace {

std::string refused(const std::string& cause) {
    return format_error_chain("HTTP request failed", {"redirect refused", {cause}});
}

}  // namespace

bool is_redirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<TargetUrl> follow_redirect(const TargetUrl& from, unsigned status, const std::string& location, Hop& hop,
                                  const HostAllowList& allow) {
    // The current URL serves as base, so a relative location resolves against it.
    auto next = check_target_url(location, allow, from.url);
    if (!next.ok()) return error(refused(next.error()));
    if (from.scheme == "https" && next->scheme == "http") return error(refused("https to http downgrade"));
    if (next->host != from.host) drop_credentials(hop.headers);
    if (status == 301 || status == 302 || status == 303) {
        hop.method = "GET";
        hop.body.reset();
        // These headers describe the content just removed.
        std::erase_if(hop.headers, [](const auto& entry) {
            return entry.first == "content-type" || entry.first == "content-length" || entry.first == "content-encoding" ||
                   entry.first == "transfer-encoding";
        });
    }
    return next;
}

}  // namespace kova::http
