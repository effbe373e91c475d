#include "native/window/geometry.hpp"
#include "native/window/window_access.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kova::native::window {
namespace {

constexpr auto kMaxI = std::numeric_limits<std::int32_t>::max();
constexpr auto kMinI = std::numeric_limits<std::int32_t>::min();

struct FitCase {
    const char* name;
    Bounds outer;
    Bounds area;
    Size min_outer;
    Bounds expected;
};

TEST(FitBoundsToWorkArea, Table) {
    const FitCase cases[] = {
        {"moved inside, size kept", {{1300, 400}, {400, 700}}, {{0, 25}, {1440, 900}}, {}, {{1040, 225}, {400, 700}}},
        {"larger than the area: area size at its origin", {{-50, -80}, {2000, 1200}}, {{0, 25}, {1440, 900}}, {}, {{0, 25}, {1440, 900}}},
        {"already inside: unchanged", {{100, 100}, {800, 600}}, {{0, 0}, {1920, 1080}}, {}, {{100, 100}, {800, 600}}},
        {"left of and above the area", {{-300, -10}, {400, 300}}, {{0, 25}, {1440, 900}}, {}, {{0, 25}, {400, 300}}},
        {"area on a second monitor", {{0, 0}, {800, 600}}, {{1920, 0}, {1280, 1024}}, {}, {{1920, 0}, {800, 600}}},
        {"never below the minimum on a small screen", {{10, 10}, {1300, 850}}, {{0, 0}, {800, 600}}, {894, 822}, {{0, 0}, {894, 822}}},
        {"minimum smaller than the area changes nothing", {{1300, 400}, {400, 700}}, {{0, 25}, {1440, 900}}, {300, 300}, {{1040, 225}, {400, 700}}},
        {"upper bound saturates", {{kMaxI, kMaxI}, {10, 10}}, {{kMaxI - 5, kMaxI - 5}, {4000000000u, 4000000000u}}, {}, {{kMaxI, kMaxI}, {10, 10}}},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_bounds_to_work_area(c.outer, c.area, c.min_outer), c.expected) << c.name;
}

TEST(FittedInnerSize, KeepsTheFrameAndNeverGoesBelowOne) {
    struct Case { Size fitted, outer, inner, expected; };
    const Case cases[] = {
        {{1440, 900}, {1282, 830}, {1280, 800}, {1438, 870}},
        {{10, 10}, {100, 100}, {50, 50}, {1, 1}},       // fitted smaller than the frame
        {{400, 700}, {300, 300}, {320, 320}, {400, 700}},  // inner larger than outer: no frame
    };
    for (const auto& c : cases) EXPECT_EQ(fitted_inner_size(c.fitted, c.outer, c.inner), c.expected);
}

TEST(ResolveRestoreLogicalSize, Table) {
    struct Case {
        const char* name;
        std::optional<LogicalSize> area;
        LogicalSize current, minimum, expected;
    };
    const Case cases[] = {
        {"outer width equals the area width", LogicalSize{1440, 875}, {1440, 700}, {892, 800}, {1280, 800}},
        {"too small", LogicalSize{1440, 875}, {600, 500}, {892, 800}, {1280, 800}},
        {"usable size kept", LogicalSize{1920, 1055}, {1000, 850}, {892, 800}, {1000, 850}},
        {"area smaller than the restore size, raised to the minimum", LogicalSize{1024, 740}, {1024, 740}, {892, 800}, {1024, 800}},
        {"raised minimum", LogicalSize{1920, 1055}, {1000, 850}, {1256, 800}, {1280, 800}},
        {"no area, usable", std::nullopt, {3000, 2000}, {892, 800}, {3000, 2000}},
        {"no area, too small", std::nullopt, {500, 900}, {892, 800}, {1280, 800}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_restore_logical_size(c.area, c.current, c.minimum), c.expected) << c.name;
}

TEST(RestoreInnerSize, RoundsTheTargetAndKeepsTheFrame) {
    EXPECT_EQ(restore_inner_size({1280, 800}, 1, {1302, 843}, {1300, 820}), (Size{1278, 777}));
    EXPECT_EQ(restore_inner_size({1280.25, 800.5}, 2, {2000, 1000}, {2000, 1000}), (Size{2561, 1601}));
    EXPECT_EQ(restore_inner_size({0, 0}, 1, {10, 10}, {5, 5}), (Size{1, 1}));
}

TEST(EnsureNextSize, Table) {
    struct Case {
        const char* name;
        LogicalSize current, minimum, target, expected;
    };
    const Case cases[] = {
        {"targets 0 leave the size alone", {1280, 800}, {892, 800}, {0, 0}, {1280, 800}},
        {"target below the minimum is raised", {1280, 800}, {1256, 800}, {1000, 900}, {1256, 900}},
        {"negative target keeps the size", {1300, 900}, {892, 800}, {-1, -5}, {1300, 900}},
    };
    for (const auto& c : cases) EXPECT_EQ(ensure_next_size(c.current, c.minimum, c.target), c.expected) << c.name;
}

TEST(ClampSizeRequest, ClampsToTheWorkAreaAndRefusesWhatIsNoSize) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::optional<LogicalSize> area = LogicalSize{1920, 1050};
    struct Case {
        const char* name;
        SizeRequest requested;
        std::optional<LogicalSize> area;
        std::optional<SizeRequest> expected;
    };
    const Case cases[] = {
        {"the workspace's own request is kept", {{1256, 800}, {0, 0}}, area, SizeRequest{{1256, 800}, {0, 0}}},
        {"a minimum wider than the screen", {{40000, 800}, {0, 0}}, area, SizeRequest{{1920, 800}, {0, 0}}},
        {"targets beyond the screen", {{892, 800}, {5000, 5000}}, area, SizeRequest{{892, 800}, {1920, 1050}}},
        {"no work area: the largest window", {{40000, 40000}, {40000, 0}}, std::nullopt,
         SizeRequest{{32767, 32767}, {32767, 0}}},
        {"negative targets stay negative", {{600, 500}, {-1, -5}}, area, SizeRequest{{600, 500}, {-1, -5}}},
        {"absurd minimum", {{1e308, 800}, {0, 0}}, area, std::nullopt},
        {"absurd negative target", {{892, 800}, {0, -1e9}}, area, std::nullopt},
        {"infinite", {{892, kInf}, {0, 0}}, area, std::nullopt},
        {"not a number", {{892, 800}, {kNaN, 0}}, area, std::nullopt},
        {"just inside the bound", {{100000, 800}, {0, 0}}, area, SizeRequest{{1920, 800}, {0, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(clamp_size_request(c.requested, c.area), c.expected) << c.name;
}

TEST(RaiseToFloor, KeepsThePerComponentMaximum) {
    EXPECT_EQ(raise_to_floor({600, 500}), (LogicalSize{892, 800}));
    EXPECT_EQ(raise_to_floor({1256, 800}), (LogicalSize{1256, 800}));
    EXPECT_EQ(raise_to_floor({100, 1000}), (LogicalSize{892, 1000}));
}

TEST(SizeDiffers, ByMoreThanEpsilon) {
    EXPECT_FALSE(size_differs({892, 800}, {892, 800}));
    EXPECT_TRUE(size_differs({892, 800}, {892.5, 800}));
    EXPECT_FALSE(size_differs({0.1 + 0.2, 1}, {0.3, 1}));  // differs by exactly one ulp of 0.3 (≈ 5.6e-17)
}

TEST(MoveBy, Table) {
    struct Case {
        const char* name;
        Point from;
        double dx, dy, scale;
        Point expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"scale 2", {100, 100}, 10, -2.5, 2, {120, 95}},
        {"1.5 rounds away from zero", {0, 0}, 1, -1, 1.5, {2, -2}},
        {"half rounds away from zero", {0, 0}, 0.5, -0.5, 1, {1, -1}},
        {"NaN moves nothing", {7, 8}, nan, nan, 1, {7, 8}},
        {"huge deltas saturate", {0, 0}, 1e300, -1e300, 1, {kMaxI, kMinI}},
        {"addition saturates", {kMaxI - 1, kMinI + 1}, 5, -5, 1, {kMaxI, kMinI}},
    };
    for (const auto& c : cases) EXPECT_EQ(move_by(c.from, c.dx, c.dy, c.scale), c.expected) << c.name;
}

TEST(NumberText, ShortestDecimalForm) {
    EXPECT_EQ(detail::number_text(892.0), "892");
    EXPECT_EQ(detail::number_text(1.5), "1.5");
    EXPECT_EQ(detail::number_text(1256), "1256");
    EXPECT_EQ(detail::number_text(0.1), "0.1");
}

}  // namespace
}  // namespace kova::native::window
