#include "platform/box_scaling.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kova {
namespace {

namespace box = platform::box_scaling;

TEST(BoxScaling, EachOutputPixelAveragesTheInputItCovers) {
    // Three pixels into two: each output pixel covers one and a half input pixels.
    const box::Taps taps = box::taps_of(3, 2);
    EXPECT_EQ(taps.first, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(taps.count, (std::vector<std::uint32_t>{2, 2}));
    ASSERT_EQ(taps.shares.size(), 4u);
    EXPECT_FLOAT_EQ(taps.shares[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(taps.shares[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(taps.shares[2], 1.0f / 3);
    EXPECT_FLOAT_EQ(taps.shares[3], 2.0f / 3);
    // Reductions whose sizes share no factor still give every input pixel its whole weight.
    for (auto [in, out] : {std::pair{12000u, 10000u}, {4000u, 3333u}, {7u, 1u}, {5u, 5u}}) {
        const box::Taps uneven = box::taps_of(in, out);
        std::vector<double> weight(in, 0.0);
        for (std::size_t o = 0, at = 0; o < out; ++o)
            for (std::uint32_t k = 0; k < uneven.count[o]; ++k) weight[uneven.first[o] + k] += uneven.shares[at++];
        for (std::uint32_t i = 0; i < in; ++i) ASSERT_NEAR(weight[i], double(out) / in, 1e-5) << in << "→" << out << " at " << i;
    }
}

TEST(BoxScaling, RowsComeOutAsSoonAsTheirAreaIsSeen) {
    // A 3 × 3 picture whose rows are 0, 90 and 180 in every channel, reduced to 2 × 2.
    box::Scaler scaler = box::scaler_for(3, 3, 2, 2);
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::size_t> after;  // output rows given out after each input row
    for (std::uint8_t value : {0, 90, 180}) {
        const std::vector<std::uint8_t> row(9, value);
        box::add_row(scaler, row.data(), [&](const std::uint8_t* rgb) { out.emplace_back(rgb, rgb + 6); });
        after.push_back(out.size());
    }
    EXPECT_EQ(after, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], std::vector<std::uint8_t>(6, 30));   // 0 × 2/3 + 90 × 1/3
    EXPECT_EQ(out[1], std::vector<std::uint8_t>(6, 150));  // 90 × 1/3 + 180 × 2/3
}

}  // namespace
}  // namespace kova
