#include "native/window/diagnostics.hpp"

#include <gtest/gtest.h>

namespace kova::native::window::detail {
namespace {

TEST(WindowStateLines, OnlyAChangedStateOfAWindowIsWrittenAgain) {
    struct Step {
        const char* label;
        const char* state;
        bool written;
    };
    const Step steps[] = {
        {"state-test-main", " is_visible=true outer_position=10,20", true},    // first state of the window
        {"state-test-main", " is_visible=true outer_position=10,20", false},   // the same again
        {"state-test-widget", " is_visible=true outer_position=10,20", true},  // another window keeps its own
        {"state-test-main", " is_visible=false outer_position=10,20", true},   // hidden
        {"state-test-main", " is_visible=false outer_position=10,20", false},
        {"state-test-main", " is_visible=true outer_position=10,20", true},    // back to an earlier state
        {"state-test-widget", " is_visible=true outer_position=10,20", false},
    };
    for (const auto& step : steps) EXPECT_EQ(state_changed(step.label, step.state), step.written) << step.label << step.state;
}

}  // namespace
}  // namespace kova::native::window::detail
