/*
 * Pins down which JSON arguments for a child webview are accepted: its label, its address and its
 * box, and also which addresses frames inside it may load. A missing, mistyped or out-of-range
 * field gives an empty result and no exception, so a caller has to test the result before using
 * it.
 */
#include "framework/child_webview_args.hpp"

#include <gtest/gtest.h>

namespace kova::framework {
namespace {

TEST(ChildWebviewArgs, LabelsAreShortPlainNames) {
    EXPECT_EQ(*child_webview_args::label(Json{{"label", "nubo-child-a/b:c_d"}}), "nubo-child-a/b:c_d");
    // Refused are the empty label, a space or "?", 129 characters, a number, a missing field and
    // arguments that are no object.
    for (const Json& args : {Json{{"label", ""}}, Json{{"label", "a b"}}, Json{{"label", "a?b"}}, Json{{"label", std::string(129, 'a')}},
                             Json{{"label", 3}}, Json::object(), Json::array()})
        EXPECT_FALSE(child_webview_args::label(args)) << args.dump();
}

TEST(ChildWebviewArgs, OnlyWebPagesWithAHostAreShown) {
    for (const char* url : {"http://localhost:9000/app.html", "https://www.example.com/", "HTTPS://Example.com/x?y#z", "http://[::1]:80/"})
        EXPECT_TRUE(child_webview_args::url(Json{{"url", url}})) << url;
    // The refusals cover other schemes, a missing host, a user name before the host, a space or
    // line break, a relative address and empty text.
    for (const char* url : {"file:///etc/passwd", "kova://localhost/index.html", "javascript:alert(1)", "data:text/html,<p>x</p>", "about:blank",
                            "http:///path", "https://user@evil.example/", "http://a b.example/", "/nubo/customer-card.html", "", "http://host\n/"})
        EXPECT_FALSE(child_webview_args::url(Json{{"url", url}})) << url;
}

// Frames get a wider rule than the webview itself: about:, data: and blob: pass here, although
// url() refuses about:blank and data: addresses.
TEST(ChildWebviewArgs, FramesInsideMayLoadWebAndPageDataButNoFiles) {
    for (const char* uri : {"https://a.example/", "about:blank", "data:text/html,x", "blob:https://a.example/1"})
        EXPECT_TRUE(child_webview_args::frame_allowed(uri)) << uri;
    for (const char* uri : {"file:///etc/passwd", "kova://localhost/", "javascript:1", "ftp://a.example/", "nocolon"})
        EXPECT_FALSE(child_webview_args::frame_allowed(uri)) << uri;
}

TEST(ChildWebviewArgs, BoxesAreRoundedAndBounded) {
    // Values go to the nearest whole number, so -20.6 becomes -21 where cutting off the fraction
    // would give -20, and the half in 300.5 goes up to 301.
    auto bounds = child_webview_args::bounds(Json{{"x", 10.4}, {"y", -20.6}, {"width", 300.5}, {"height", 200}});
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->x, 10);
    EXPECT_EQ(bounds->y, -21);
    EXPECT_EQ(bounds->width, 301);
    EXPECT_EQ(bounds->height, 200);
    // Out of the way while suspended: far outside the window, one pixel wide.
    EXPECT_TRUE(child_webview_args::bounds(Json{{"x", -20000}, {"y", -20000}, {"width", 1}, {"height", 1}}));
    // In turn: zero width, a height of 20000, an x of 40000, an x given as text, and no y.
    // Position has a wider range than size, as -20000 passes above.
    for (const Json& args : {Json{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 10}}, Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 20000}},
                             Json{{"x", 40000}, {"y", 0}, {"width", 10}, {"height", 10}}, Json{{"x", "1"}, {"y", 0}, {"width", 10}, {"height", 10}},
                             Json{{"x", 0}, {"width", 10}, {"height", 10}}})
        EXPECT_FALSE(child_webview_args::bounds(args)) << args.dump();
}

}  // namespace
}  // namespace kova::framework
