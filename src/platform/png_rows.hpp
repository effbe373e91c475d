#pragma once
// A PNG read row by row with libpng, each row handed on as 8-bit RGB laid on white, so a very large
// picture is never held whole: whoever takes the rows scales and encodes them as they come.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kova::platform::png_rows {

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The header of the PNG the open file `fd` starts with when its rows come one after another (not
// interlaced): what read() takes. Reads the signature and header chunk only.
std::optional<Header> streamable(int fd);

// Whether the PNG of `fd` is there whole: its chunks one after another up to the end chunk, each as
// long as it states, and the checksum right of each the picture needs. Cheap beside decoding: what
// passes is cut short nowhere.
bool whole(int fd);

// Reads the PNG of `fd` from its start. `on_header` sees its size before any pixel is decoded and says
// whether to go on; `on_rows` then gets the rows in order, `count` at a time, each width × 3 bytes, and
// says whether to go on. Empty when every row was read and the picture ended whole; else why not (a
// picture cut short or damaged, or stopped).
std::string read(int fd, const std::function<bool(const Header&)>& on_header,
                 const std::function<bool(const std::uint8_t* rows, std::uint32_t count)>& on_rows);

}  // namespace kova::platform::png_rows
