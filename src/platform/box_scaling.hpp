#pragma once
// Reducing RGB rows by averaging each output pixel's area of the input, fed a row at a time: the input
// never needs to be held whole, and the output rows come out as soon as their area has been seen.
#include <cstdint>
#include <functional>
#include <vector>

namespace kova::platform::box_scaling {

// Which input pixels make one output pixel, and in what shares.
struct Taps {
    std::vector<std::uint32_t> first;  // per output pixel: its first input pixel
    std::vector<std::uint32_t> count;  // per output pixel: how many input pixels
    std::vector<float> shares;         // every output pixel's shares, one after another; each sums to 1
};

// `in` pixels reduced to `out` (0 < out <= in).
Taps taps_of(std::uint32_t in, std::uint32_t out);

struct Scaler {
    std::uint32_t in_width = 0;
    std::uint32_t in_height = 0;
    std::uint32_t out_width = 0;
    std::uint32_t out_height = 0;
    Taps across;
    std::vector<float> row;       // the input row being added, reduced across
    std::vector<float> sum;       // the output row being gathered
    std::vector<std::uint8_t> done;
    std::uint32_t in_row = 0;     // input rows added so far
    std::uint32_t out_row = 0;    // output rows given out so far
};

Scaler scaler_for(std::uint32_t in_width, std::uint32_t in_height, std::uint32_t out_width, std::uint32_t out_height);

// Adds the next input row (in_width × 3 bytes); hands every output row it completes (out_width × 3
// bytes) to `out`.
void add_row(Scaler& scaler, const std::uint8_t* rgb, const std::function<void(const std::uint8_t* rgb)>& out);

}  // namespace kova::platform::box_scaling
