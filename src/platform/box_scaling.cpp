#include "platform/box_scaling.hpp"

#include <algorithm>

namespace kova::platform::box_scaling {
namespace {

// Measured in 1 / (in × out) of the input's length, input pixel i spans [i·out, (i+1)·out) and output
// pixel o spans [o·in, (o+1)·in): whole numbers, so the shares are exact and no pixel is lost at an end.
double overlap(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) {
    const std::uint64_t lo = std::max(a0, b0);
    const std::uint64_t hi = std::min(a1, b1);
    return hi > lo ? double(hi - lo) : 0.0;
}

void add_scaled(std::vector<float>& sum, const std::vector<float>& row, float share) {
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += row[i] * share;
}

}  // namespace

Taps taps_of(std::uint32_t in, std::uint32_t out) {
    Taps taps;
    taps.first.resize(out);
    taps.count.resize(out);
    for (std::uint32_t o = 0; o < out; ++o) {
        const std::uint64_t start = std::uint64_t(o) * in;
        const std::uint64_t end = start + in;
        const auto first = std::uint32_t(start / out);
        const auto last = std::uint32_t(std::min<std::uint64_t>((end + out - 1) / out, in));  // one past
        taps.first[o] = first;
        taps.count[o] = last - first;
        for (std::uint32_t i = first; i < last; ++i)
            taps.shares.push_back(float(overlap(std::uint64_t(i) * out, std::uint64_t(i + 1) * out, start, end) / double(in)));
    }
    return taps;
}

Scaler scaler_for(std::uint32_t in_width, std::uint32_t in_height, std::uint32_t out_width, std::uint32_t out_height) {
    Scaler scaler;
    scaler.in_width = in_width;
    scaler.in_height = in_height;
    scaler.out_width = out_width;
    scaler.out_height = out_height;
    scaler.across = taps_of(in_width, out_width);
    scaler.row.resize(std::size_t(out_width) * 3);
    scaler.sum.assign(std::size_t(out_width) * 3, 0.0f);
    scaler.done.resize(std::size_t(out_width) * 3);
    return scaler;
}

void add_row(Scaler& scaler, const std::uint8_t* rgb, const std::function<void(const std::uint8_t* rgb)>& out) {
    if (scaler.in_row >= scaler.in_height) return;
    const Taps& taps = scaler.across;
    const float* share = taps.shares.data();
    for (std::uint32_t o = 0; o < scaler.out_width; ++o) {
        float r = 0, g = 0, b = 0;
        const std::uint8_t* pixel = rgb + std::size_t(taps.first[o]) * 3;
        for (std::uint32_t k = 0; k < taps.count[o]; ++k, pixel += 3, ++share) {
            r += pixel[0] * *share;
            g += pixel[1] * *share;
            b += pixel[2] * *share;
        }
        scaler.row[o * 3] = r;
        scaler.row[o * 3 + 1] = g;
        scaler.row[o * 3 + 2] = b;
    }
    // Down the picture the same way: this input row's share of each output row it lies in.
    const std::uint64_t in = scaler.in_height, outs = scaler.out_height;
    const std::uint64_t top = std::uint64_t(scaler.in_row) * outs, bottom = top + outs;
    ++scaler.in_row;
    while (scaler.out_row < scaler.out_height) {
        const std::uint64_t start = std::uint64_t(scaler.out_row) * in, end = start + in;
        add_scaled(scaler.sum, scaler.row, float(overlap(top, bottom, start, end) / double(in)));
        if (bottom < end) return;
        for (std::size_t i = 0; i < scaler.sum.size(); ++i) {
            const float rounded = scaler.sum[i] + 0.5f;  // never below 0: shares and pixels are not
            scaler.done[i] = rounded >= 255.0f ? 255 : std::uint8_t(rounded);
        }
        std::fill(scaler.sum.begin(), scaler.sum.end(), 0.0f);
        ++scaler.out_row;
        out(scaler.done.data());
        if (bottom == end) return;
    }
}

}  // namespace kova::platform::box_scaling
