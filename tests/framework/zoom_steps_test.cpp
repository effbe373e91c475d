/*
 * Checks zoom_steps::next, which moves a level to the neighbouring step or resets it to 1.0.
 */
#include "framework/zoom_steps.hpp"

#include <gtest/gtest.h>

namespace kova::framework {
namespace {

using zoom_steps::Key;

TEST(ZoomSteps, KeysStepThroughTheLevelsAndStopAtTheEnds) {
    struct Case {
        double level;
        Key key;
        double want;
    };
    // A level between two steps moves to the nearer one in the key's direction: 1.2 goes in to
    // 1.25 and out to 1.1. Levels beyond the ends return to them.
    for (const Case& c : {Case{1.0, Key::in, 1.1}, Case{1.0, Key::out, 0.9}, Case{1.1, Key::out, 1.0}, Case{1.1000001, Key::in, 1.25},
                          Case{3.0, Key::in, 3.0}, Case{0.3, Key::out, 0.3}, Case{5.0, Key::out, 3.0}, Case{0.1, Key::in, 0.3},
                          Case{1.2, Key::in, 1.25}, Case{1.2, Key::out, 1.1}, Case{2.5, Key::reset, 1.0}, Case{0.3, Key::reset, 1.0}})
        EXPECT_DOUBLE_EQ(zoom_steps::next(c.level, c.key), c.want) << c.level << " key " << static_cast<int>(c.key);
}

}  // namespace
}  // namespace kova::framework
