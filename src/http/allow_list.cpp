/*
 * Decides whether a host may be reached: loopback, the backend domain with its subdomains, one
 * private IPv4 range or a tunnel suffix. Any single match is enough, and an empty host is refused.
 */
#include "http/allow_list.hpp"

#include "http/text.hpp"

#include <arpa/inet.h>

#ifndef KOVA_BACKEND_DOMAIN
#error "KOVA_BACKEND_DOMAIN must be defined by the build"
#endif
#ifndef KOVA_TUNNEL_SUFFIX
#define KOVA_TUNNEL_SUFFIX ""
#endif
#ifndef KOVA_PRIVATE_NETWORK_PREFIX
#define KOVA_PRIVATE_NETWORK_PREFIX ""
#endif

namespace kova::http {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Four dotted decimal octets, exactly as the parser writes an IPv4 address. A name that merely
// starts with digits and dots ("192.168.1.evil.example") is a domain, not an address.
bool is_ipv4_literal(std::string_view host) {
    in_addr address{};
    // inet_pton needs a terminated string, hence the copy, and returns 1 only for a complete
    // address.
    return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1;
}

bool is_loopback(std::string_view host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool on_backend_domain(std::string_view host, std::string_view domain) {
    if (domain.empty()) return false;
    if (host == domain) return true;
    // The character before the suffix must be a dot. For "kova.example" (12 characters),
    // "api.kova.example" has its dot at index 16 - 12 - 1 = 3; "mykova.example" has a "y" at index
    // 1 and is refused.
    return host.size() > domain.size() && ends_with(host, domain) && host[host.size() - domain.size() - 1] == '.';
}

bool in_private_network(std::string_view host, std::string_view prefix) {
    return !prefix.empty() && host.starts_with(prefix) && is_ipv4_literal(host);
}

// The emptiness check matters because every host ends with an empty suffix.
bool on_tunnel(std::string_view host, std::string_view suffix) {
    return !suffix.empty() && host.size() > suffix.size() && ends_with(host, suffix);
}

}  // namespace

const HostAllowList& built_in_allow_list() {
    // Lower-cased here because is_allowed_host lowers only the host; any other list must hold
    // lower-case entries too.
    static const HostAllowList list{lower_ascii(KOVA_BACKEND_DOMAIN), lower_ascii(KOVA_PRIVATE_NETWORK_PREFIX),
                                    lower_ascii(KOVA_TUNNEL_SUFFIX)};
    return list;
}

bool is_allowed_host(std::string_view host_text, const HostAllowList& list) {
    const std::string host = lower_ascii(host_text);
    if (host.empty()) return false;
    return is_loopback(host) || on_backend_domain(host, list.backend_domain) ||
           in_private_network(host, list.private_prefix) || on_tunnel(host, list.tunnel_suffix);
}

}  // namespace kova::http
