#pragma once
// A PNG scaled into a JPEG as one stream: rows decoded on one thread, reduced and encoded on another as
// they come, so the preparation takes about as long as the decoding alone and the whole picture is never
// held in memory. Results as the toolkit's way gives them: the same sizes, laid on white, the same
// encoder settings. A PNG carries no turn, so it is scaled as stored.
#include "platform/picture_scaling.hpp"

namespace kova::platform::png_scaling {

// Scales the PNG of `fd` (one png_rows::streamable takes) to `target`, whose quality was checked.
picture_scaling::Scaled scale(int fd, const picture_scaling::Target& target);

}  // namespace kova::platform::png_scaling
