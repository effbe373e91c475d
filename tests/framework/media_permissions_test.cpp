/*
 * Runs a table of capture requests through grants_capture and expects a yes for one combination
 * only: a window with the recording flag, a page on the app's own origin, and sound without camera
 * or screen. The refused rows each break at least one of these conditions.
 */
#include "framework/media_permissions.hpp"

#include <gtest/gtest.h>

namespace {

using kova::framework::media_permissions::CaptureRequest;
using kova::framework::media_permissions::grants_capture;

TEST(MediaPermissions, GrantsOnlySoundToTheAppPageOfARecordingWindow) {
    struct Case {
        const char* name;
        CaptureRequest request;
        bool granted;
    };
    const Case cases[] = {
        {"app page, microphone", {true, "kova://localhost/index.html#/messages", true, false, false}, true},
        {"window without the flag", {false, "kova://localhost/index.html", true, false, false}, false},
        {"another origin", {true, "https://example.com/", true, false, false}, false},
        {"origin lookalike", {true, "kova://localhost.evil/index.html", true, false, false}, false},
        {"camera with sound", {true, "kova://localhost/index.html", true, true, false}, false},
        {"screen", {true, "kova://localhost/index.html", false, false, true}, false},
        {"camera alone", {true, "kova://localhost/index.html", false, true, false}, false},
        {"no page yet", {true, nullptr, true, false, false}, false},
    };
    // A null page address must count as a refusal and must not be read through.
    for (const auto& c : cases) EXPECT_EQ(grants_capture(c.request), c.granted) << c.name;
}

}  // namespace
