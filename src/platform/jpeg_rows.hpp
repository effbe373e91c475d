#pragma once
// A JPEG written row by row with libjpeg, its bytes handed on as they are made: the rows of a scaled
// picture are encoded as they come out of the scaling, with the settings the toolkit's own JPEG saver
// uses (its defaults, at the quality asked for).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kova::platform::jpeg_rows {

struct Writer;
struct WriterDeleter {
    void operator()(Writer* writer) const;
};
using WriterPtr = std::unique_ptr<Writer, WriterDeleter>;

using Sink = std::function<void(std::string_view bytes)>;

// A writer of a `width` × `height` RGB JPEG at `quality` (1–100) whose bytes go to `sink`; none, with
// `error` set, when libjpeg refuses to start.
WriterPtr start(std::uint32_t width, std::uint32_t height, int quality, Sink sink, std::string& error);

// Encodes the next row (width × 3 bytes). False, with error() set, when libjpeg failed.
bool write_row(Writer& writer, const std::uint8_t* rgb);

// Ends the JPEG after its last row and hands on its last bytes.
bool finish(Writer& writer);

const std::string& error(const Writer& writer);

}  // namespace kova::platform::jpeg_rows
