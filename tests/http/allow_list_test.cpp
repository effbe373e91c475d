#include "http/allow_list.hpp"

#include <gtest/gtest.h>

namespace kova::http {
namespace {

const HostAllowList kList{"kovaapi.io", "192.168.1.", ".tunnel-free.app"};
const HostAllowList kNoOptional{"kovaapi.io", "", ""};

struct HostCase {
    const char* host;
    bool allowed;
};

class AllowListTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(AllowListTest, DecidesOnTheSerialisedHost) {
    EXPECT_EQ(is_allowed_host(GetParam().host, kList), GetParam().allowed) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, AllowListTest,
    ::testing::Values(
        // backend domain and its subdomains, in any letter case
        HostCase{"kovaapi.io", true}, HostCase{"api.kovaapi.io", true}, HostCase{"a.b.kovaapi.io", true},
        HostCase{"API.KovaApi.IO", true},
        // lookalikes: glued in front, the domain as a label, another suffix
        HostCase{"evilkovaapi.io", false}, HostCase{"kovaapi.io.evil.example", false}, HostCase{"kovaapi.iox", false},
        HostCase{".kovaapi.io.", false}, HostCase{"kovaapi.io.", false},
        // loopback, whatever the port (the port is not part of the host)
        HostCase{"localhost", true}, HostCase{"LOCALHOST", true}, HostCase{"127.0.0.1", true}, HostCase{"[::1]", true},
        HostCase{"127.0.0.2", false}, HostCase{"localhost.evil.example", false}, HostCase{"[::ffff:127.0.0.1]", false},
        // the private /24 only as an IPv4 literal
        HostCase{"192.168.1.20", true}, HostCase{"192.168.1.255", true}, HostCase{"192.168.10.2", false},
        HostCase{"192.168.1.evil.example", false}, HostCase{"192.168.1.2.evil.example", false},
        HostCase{"192.168.1.256", false},
        // tunnel hosts
        HostCase{"abc123.tunnel-free.app", true}, HostCase{"tunnel-free.app", false},
        HostCase{"abc.tunnel-free.app.evil.example", false},
        // punycode: compared as written on the wire; a lookalike in another script is not the domain
        HostCase{"xn--kovaap-2ve.io", false}, HostCase{"xn--bcher-kva.kovaapi.io", true},
        HostCase{"", false}));

TEST(AllowList, EmptyOptionalSettingsMatchNothing) {
    EXPECT_FALSE(is_allowed_host("192.168.1.20", kNoOptional));
    EXPECT_FALSE(is_allowed_host("abc.tunnel-free.app", kNoOptional));
    EXPECT_FALSE(is_allowed_host("anything.example", kNoOptional));
    EXPECT_TRUE(is_allowed_host("api.kovaapi.io", kNoOptional));
    EXPECT_TRUE(is_allowed_host("127.0.0.1", kNoOptional));
}

}  // namespace
}  // namespace kova::http
