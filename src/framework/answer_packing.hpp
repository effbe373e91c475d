#pragma once
// Large command answers travel to the page deflated. WebKit hands a scheme answer to the web
// process 8 KiB at a time, and the web process pays for every piece (it grows the body it
// collects piece by piece): a 4 MB answer cost about a second there, while the page inflates the
// same answer, deflated to a few hundred KiB, in a few tens of milliseconds.
#include <optional>
#include <string>
#include <string_view>

namespace kova::framework::answer_packing {

// A page that can inflate answers says so with this request header; a packed answer carries the
// same header with the format, which is the page's DecompressionStream format name.
inline constexpr std::string_view kAcceptHeader = "Kova-Accept-Packed";
inline constexpr std::string_view kPackedHeader = "Kova-Packed";
inline constexpr std::string_view kFormat = "deflate";

// Answers smaller than this go as they are: they cross in a few pieces anyway.
inline constexpr std::size_t kSmallestPacked = 32 * 1024;

// The answer deflated (zlib format), when the page accepts it and the answer is large enough to be
// worth it; nothing otherwise. Runs on the answering thread, never on the GTK thread.
std::optional<std::string> pack(std::string_view answer, std::string_view accepted);

}  // namespace kova::framework::answer_packing
