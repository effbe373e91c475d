#pragma once
// A PNG read row by row with libpng, each row handed on as 8-bit RGB laid on white, so a very large
// picture is never held whole: whoever takes the rows scales and encodes them as they come.
#include <cstdint>
#include <functional>
#include <string>

namespace kova::platform::png_rows {

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Whether the open file `fd` starts as a PNG whose rows come one after another (not interlaced): what
// read() takes. Reads the signature and header chunk only.
bool streamable(int fd);

// Reads the PNG of `fd` from its start. `on_header` sees its size before any pixel is decoded and says
// whether to go on; `on_rows` then gets the rows in order, `count` at a time, each width × 3 bytes, and
// says whether to go on. Empty when every row was read and the picture ended whole; else why not (a
// picture cut short or damaged, or stopped).
std::string read(int fd, const std::function<bool(const Header&)>& on_header,
                 const std::function<bool(const std::uint8_t* rows, std::uint32_t count)>& on_rows);

}  // namespace kova::platform::png_rows
