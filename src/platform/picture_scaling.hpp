#pragma once
// A picked picture made ready for upload natively: decoded, turned as its metadata says, laid on white
// (a JPEG has no transparency) and scaled into a JPEG. The page asks for the size; decoding a very large
// picture, scaling it and encoding it here takes a fraction of what the page's engine needs.
#include <chrono>
#include <cstdint>
#include <string>

namespace kova::platform::picture_scaling {

// A picture whose header states more pixels than this is refused before it is decoded: at four bytes a
// pixel it would need gigabytes.
inline constexpr std::uint64_t kMostPixels = 120'000'000;

struct Target {
    std::uint32_t width = 0;   // the size for the picture as stored, before it is turned
    std::uint32_t height = 0;
    int quality = 92;          // JPEG quality, 1–100
};

enum class Outcome {
    scaled,
    unknown_format,  // no decoder here reads it: the page may try its own
    refused,         // not a picture that can be read (damaged, cut short), too large, or a wrong target
};

struct Scaled {
    Outcome outcome = Outcome::refused;
    std::string reason;  // why not, when not scaled
    std::string jpeg;
    std::uint32_t original_width = 0;  // as turned
    std::uint32_t original_height = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Where the time went, for the log. A streamed PNG's steps run side by side: each is the time spent in
    // it, and together they are more than the whole.
    std::chrono::milliseconds decoding{0};
    std::chrono::milliseconds scaling{0};
    std::chrono::milliseconds encoding{0};
    std::chrono::milliseconds total{0};
};

// Decodes the picture of the open file `fd` and scales it to `target`, swapped when the picture's
// metadata turns it a quarter; never enlarges. A PNG whose rows come in order is decoded, scaled and
// encoded as one stream (png_scaling); other pictures are decoded whole and scaled on several threads.
Scaled scale_to_jpeg(int fd, const Target& target);

}  // namespace kova::platform::picture_scaling
