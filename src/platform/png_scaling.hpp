#pragma once
// A PNG scaled into a JPEG as one stream: rows decoded on one thread, reduced and encoded on another as
// they come, so the preparation takes about as long as the decoding alone and the whole picture is never
// held in memory. Results as the toolkit's way gives them: the same sizes, laid on white, the same
// encoder settings. A PNG carries no turn, so it is scaled as stored.
#include "platform/picture_scaling.hpp"
#include "platform/png_rows.hpp"

namespace kova::platform::png_scaling {

// Scales the PNG of `fd`, whose `header` png_rows::streamable read, to `target`, whose quality was
// checked, into `output`. A picture too large, cut short or with a damaged chunk is refused before
// `ready`.
picture_scaling::Scaled scale(int fd, const png_rows::Header& header, const picture_scaling::Target& target,
                              const picture_scaling::Output& output);

}  // namespace kova::platform::png_scaling
