#pragma once
// Which hosts the HTTP proxy may reach. The decision is made on the host as the URL parser
// serialises it; port, user, path and query never matter.
#include <string>
#include <string_view>

namespace kova::http {

struct HostAllowList {
    std::string backend_domain;  // the domain itself and any subdomain of it
    std::string private_prefix;  // "a.b.c." of one private /24; empty: no private network
    std::string tunnel_suffix;   // ".tunnel.example"; empty: no tunnel hosts
};

// The settings this program was built with.
const HostAllowList& built_in_allow_list();

// `host` is the parser's serialisation: punycode domains, dotted IPv4, bracketed IPv6.
// ASCII letters are compared without regard to case.
bool is_allowed_host(std::string_view host, const HostAllowList& list);

}  // namespace kova::http
