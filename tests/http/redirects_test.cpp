/*
 * Drives follow_redirect one step at a time, without a network. Each case hands it the current
 * target, a status, a location and a Hop, then looks at the returned target or error and at what
 * became of the Hop. The call edits the Hop in place, so every case starts from a fresh one.
 */
#include "http/redirects.hpp"

#include <gtest/gtest.h>

namespace kova::http {
namespace {

const HostAllowList kList{"kovaapi.io", "", ""};

// follow_redirect starts from a target that has passed the checks, so the `from` addresses in the
// tables must be allowed ones themselves.
TargetUrl target(const char* url) {
    auto checked = check_target_url(url, kList);
    EXPECT_TRUE(checked.ok()) << url;
    return *checked;
}

// Carries one of everything the redirect rules treat differently: five credential headers, a
// content type that belongs to the body, and "accept", which should survive. The names are in
// lower case because has() compares them exactly.
Hop credentialed(const char* method) {
    return Hop{method,
               {{"authorization", "Bearer t"}, {"proxy-authorization", "Basic p"}, {"satoken", "s"}, {"x-tenant-id", "7"},
                {"cookie", "a=b"},
                {"content-type", "application/json"}, {"accept", "*/*"}},
               std::string("{}")};
}

bool has(const Hop& hop, const char* name) {
    for (const auto& [key, value] : hop.headers)
        if (key == name) return true;
    return false;
}

TEST(Redirects, RefusesWhatTheCallerCouldNotAskForDirectly) {
    struct Case {
        const char* from;
        const char* location;
        const char* text;
    };
    // The second row goes to localhost, an allowed host, and is still refused: leaving https
    // counts as a downgrade wherever it leads.
    const Case cases[] = {
        {"https://api.kovaapi.io/a", "http://api.kovaapi.io/b",
         "HTTP request failed: redirect refused; caused by: https to http downgrade"},
        {"https://api.kovaapi.io/a", "http://localhost:8080/b",
         "HTTP request failed: redirect refused; caused by: https to http downgrade"},
        {"https://api.kovaapi.io/a", "https://evil.example/b",
         "HTTP request failed: redirect refused; caused by: HTTP host is not allowed: evil.example"},
        {"http://localhost:8080/a", "ftp://localhost/b",
         "HTTP request failed: redirect refused; caused by: Unsupported HTTP URL scheme"},
    };
    for (const auto& c : cases) {
        Hop hop = credentialed("GET");
        auto next = follow_redirect(target(c.from), 302, c.location, hop, kList);
        ASSERT_FALSE(next.ok()) << c.location;
        EXPECT_EQ(next.error(), c.text);
    }
}

TEST(Redirects, KeepsCredentialsOnlyOnTheSameHost) {
    struct Case {
        const char* from;
        const char* location;
        bool kept;
    };
    // Only the host name decides. localhost:8080 to localhost:8443 keeps the credentials despite
    // the new port and scheme, while a sibling subdomain loses them although it is allowed.
    const Case cases[] = {
        {"https://api.kovaapi.io/a", "/b", true},
        {"http://localhost:8080/a", "https://localhost:8443/b", true},
        {"https://api.kovaapi.io/a", "https://files.kovaapi.io/b", false},
        {"http://localhost:8080/a", "https://api.kovaapi.io/b", false},
    };
    for (const auto& c : cases) {
        Hop hop = credentialed("GET");
        auto next = follow_redirect(target(c.from), 307, c.location, hop, kList);
        ASSERT_TRUE(next.ok()) << next.error();
        for (const char* name : {"authorization", "proxy-authorization", "satoken", "x-tenant-id", "cookie"})
            EXPECT_EQ(has(hop, name), c.kept) << c.location << " " << name;
        EXPECT_TRUE(has(hop, "accept"));
    }
}

TEST(Redirects, SeeOtherBecomesAGetWithoutContentWhileTemporaryKeepsTheRequest) {
    for (unsigned status : {301u, 302u, 303u, 307u, 308u}) {
        Hop hop = credentialed("POST");
        auto next = follow_redirect(target("https://api.kovaapi.io/a"), status, "/b", hop, kList);
        ASSERT_TRUE(next.ok());
        EXPECT_EQ(next->url, "https://api.kovaapi.io/b");
        // 301, 302 and 303 turn the POST into a GET and drop the body together with its content
        // type; 307 and 308 leave all three alone.
        bool rewritten = status < 307;
        EXPECT_EQ(hop.method, rewritten ? "GET" : "POST") << status;
        EXPECT_EQ(hop.body.has_value(), !rewritten) << status;
        EXPECT_EQ(has(hop, "content-type"), !rewritten) << status;
    }
}

}  // namespace
}  // namespace kova::http
