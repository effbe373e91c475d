/*
 * Pins down the values the context is built with: both windows' settings, the commands granted to
 * each window, the content security policy and the package's identity. Each test builds its own
 * context, so they share no state and can run in any order. The policy tests search the policy as
 * plain text, which makes the spacing and the closing semicolons of the expected directives count.
 * The origins they expect come from the context's own list of backends, so the tests follow the
 * configuration rather than fixed host names.
 */
#include "context/context.hpp"
#include "context/definitions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace {

using kova::framework::WindowDefinition;

// The answer refers to an element inside the given context, so the caller must keep that context
// in a variable for as long as the window is used. An unknown label throws, which fails the test
// with the label in its message.
const WindowDefinition& window(const kova::context::Context& context, const std::string& label) {
    auto it = std::find_if(context.windows.begin(), context.windows.end(),
                           [&](const WindowDefinition& w) { return w.label == label; });
    if (it == context.windows.end()) throw std::runtime_error("no window " + label);
    return *it;
}

TEST(Context, DefinesTheMainWindow) {
    auto context = kova::context::build();
    const auto& main = window(context, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "KovaDesktop");
    EXPECT_EQ(main.width, 1280);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.min_width, 892);
    EXPECT_EQ(main.min_height, 800);
    EXPECT_FALSE(main.x.has_value());
    EXPECT_FALSE(main.y.has_value());
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.decorations);
    EXPECT_FALSE(main.transparent);
    EXPECT_FALSE(main.always_on_top);
    EXPECT_FALSE(main.skip_taskbar);
    EXPECT_TRUE(main.visible);
    EXPECT_TRUE(main.devtools);
}

TEST(Context, DefinesTheWidgetWindow) {
    auto context = kova::context::build();
    const auto& widget = window(context, "widget");
    EXPECT_EQ(widget.page, "float.html");
    EXPECT_EQ(widget.title, "KovaDesktop Float");
    EXPECT_EQ(widget.width, 80);
    EXPECT_EQ(widget.height, 80);
    EXPECT_FALSE(widget.min_width.has_value());
    EXPECT_EQ(widget.x, 0);
    EXPECT_EQ(widget.y, 300);
    EXPECT_FALSE(widget.resizable);
    EXPECT_FALSE(widget.decorations);
    EXPECT_TRUE(widget.transparent);
    EXPECT_TRUE(widget.always_on_top);
    EXPECT_TRUE(widget.skip_taskbar);
    EXPECT_TRUE(widget.visible);
    EXPECT_FALSE(widget.devtools);
    EXPECT_FALSE(widget.autoplay);
    EXPECT_TRUE(window(context, "main").autoplay);
    EXPECT_EQ(context.windows.size(), 2u);
}

TEST(Context, GrantsThePageInterfaceToBothWindowsOnly) {
    // Copied out of the temporary context, so it stays valid after this statement.
    auto capability = kova::context::build().capability;
    EXPECT_EQ(capability.identifier, "default");
    EXPECT_EQ(capability.commands.size(), 100u);
    // Window label, command, and whether it must be granted. The refusals cover both commands
    // withheld from a known window and a label, "nubo-1", that is neither of the two windows and
    // is refused even a command "main" has.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"main", "plugin:event|listen", true},       {"widget", "plugin:event|emit_to", true},
        {"main", "plugin:window|inner_size", true},  {"main", "plugin:app|version", true},
        {"main", "plugin:window|set_size", false},   {"main", "plugin:window|show", false},
        {"main", "plugin:window|close", false},      {"main", "plugin:app|hide", false},
        {"main", "plugin:dialog|save", false},       {"nubo-1", "plugin:event|listen", false},
        {"widget", "plugin:notification|notify", false}, {"widget", "plugin:window|set_position", true},
        {"widget", "plugin:window|set_shape", true},
    };
    for (const auto& [label, command, want] : cases)
        EXPECT_EQ(kova::framework::grants(capability, label, command), want) << label << " " << command;
}

TEST(Context, ServesPagesUnderAContentSecurityPolicy) {
    auto policy = kova::context::build().content_security_policy;
    const std::string backends = kova::context::backend_policy_origins();
    for (const std::string& directive : std::vector<std::string>{"default-src 'self'", "script-src 'self' 'wasm-unsafe-eval';", "object-src 'none'",
                                        "img-src 'self' blob: data: https: " + backends + ";",
                                        "frame-src 'self' https: " + backends + ";"})
        EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    // The word with its closing quote also occurs inside 'wasm-unsafe-eval', five characters in,
    // after "wasm-". Equal positions mean the first occurrence is that one; a plain 'unsafe-eval'
    // standing earlier in the policy would be found first and break the equality.
    EXPECT_EQ(policy.find("unsafe-eval'"), policy.find("wasm-unsafe-eval'") + 5);
}

// The pages reach the configured backends (the development backend this build was given, unless
// deployment settings name others), each over HTTP and its socket's WebSocket, and nothing else:
// not every TLS host.
TEST(Context, ConnectsOnlyToTheConfiguredBackends) {
    auto policy = kova::context::build().content_security_policy;
    const std::string backends = kova::context::backend_policy_origins();
    ASSERT_FALSE(backends.empty());
    EXPECT_NE(policy.find("connect-src 'self' " + backends + ";"), std::string::npos) << policy;
    std::istringstream words(backends);
    // Reading words from the stream splits the list at its blanks, one origin for each.
    std::vector<std::string> origins{std::istream_iterator<std::string>(words), {}};
    for (const auto& origin : origins) {
        const auto scheme_end = origin.find("://");
        ASSERT_NE(scheme_end, std::string::npos) << origin;
        const std::string scheme = origin.substr(0, scheme_end);
        const std::string host = origin.substr(scheme_end + 3);
        EXPECT_FALSE(host.empty()) << origin;
        const std::map<std::string, std::string> twin{{"http", "ws"}, {"https", "wss"}, {"ws", "http"}, {"wss", "https"}};
        ASSERT_TRUE(twin.contains(scheme)) << origin;
        EXPECT_NE(std::find(origins.begin(), origins.end(), twin.at(scheme) + "://" + host), origins.end()) << origin;
    }
}

TEST(Context, NamesThePackage) {
    auto context = kova::context::build();
    EXPECT_EQ(context.package.product_name, "KovaDesktop");
    EXPECT_EQ(context.package.version, "1.0.4");
    EXPECT_EQ(context.package.identifier, "com.kova.desktop");
    EXPECT_FALSE(context.assets.empty());
}

}  // namespace
