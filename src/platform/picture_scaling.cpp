/*
 * Makes a JPEG from the picture behind an open descriptor, by one of two routes. A PNG that
 * png_rows can stream goes to png_scaling; everything else runs through decoded_whole, which
 * decodes, turns, scales and encodes in that order, each step working on the result of the one
 * before. A pixbuf is let go once the next one is ready, which keeps the peak of memory down.
 * Failures come back as a Scaled with an outcome and a reason.
 */
#include "platform/picture_scaling.hpp"

#include "platform/png_rows.hpp"
#include "platform/png_scaling.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace kova::platform::picture_scaling {
namespace {

constexpr unsigned kMostBands = 8;
constexpr guint32 kWhite = 0xffffff;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

Scaled ended(Outcome outcome, std::string reason = {}) {
    Scaled scaled;
    scaled.outcome = outcome;
    scaled.reason = std::move(reason);
    return scaled;
}

Scaled refused(std::string reason) { return ended(Outcome::refused, std::move(reason)); }

// Takes over `failure` and frees it, so a caller must not look at the error afterwards.
// `otherwise` is the text when the library set no error.
std::string message_of(GError* failure, const char* otherwise) {
    std::string text = failure ? failure->message : otherwise;
    if (failure) g_error_free(failure);
    return text;
}

bool is_unknown_type(const GError* failure) {
    return failure && failure->domain == GDK_PIXBUF_ERROR && failure->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
}

// The decoded picture, or why not. It is read through the descriptor's own name, so what is decoded is the
// file that was opened and checked, whatever its path names by now; and whole, not piece by piece, where a
// picture cut short is an error rather than a picture with an empty end.
Scaled decode(int fd, Pixbuf& out) {
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    int width = 0;
    int height = 0;
    // The header alone: a picture too large is refused before the decoder sets aside its pixels.
    if (!gdk_pixbuf_get_file_info(name.c_str(), &width, &height))
        return ended(Outcome::unknown_format, "no decoder here reads this picture");
    // Widened before multiplying: 50000 × 50000 is 2,500,000,000, more than an int holds. A
    // picture of exactly kMostPixels still passes.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > kMostPixels) return refused("the picture states " + std::to_string(pixels) + " pixels, more than can be decoded");
    GError* failure = nullptr;
    out.reset(gdk_pixbuf_new_from_file(name.c_str(), &failure));
    if (out) return ended(Outcome::scaled);
    // The kind of error is asked first, because message_of frees it.
    if (is_unknown_type(failure)) return ended(Outcome::unknown_format, message_of(failure, ""));
    return refused(message_of(failure, "the picture could not be decoded"));
}

// Scales `source` into the whole of `dest` in bands, one thread each: the bands' pixels never overlap
// and the source is only read.
void scale_into(const GdkPixbuf* source, GdkPixbuf* dest) {
    const int width = gdk_pixbuf_get_width(dest);
    const int height = gdk_pixbuf_get_height(dest);
    const double sx = double(width) / gdk_pixbuf_get_width(source);
    const double sy = double(height) / gdk_pixbuf_get_height(source);
    const bool alpha = gdk_pixbuf_get_has_alpha(source);
    // hardware_concurrency may answer 0 when it does not know; the clamp makes that one band.
    const int count = int(std::clamp(std::thread::hardware_concurrency(), 1u, kMostBands));
    // Rounded up so the bands cover every row: 1001 rows in 8 bands give 126 each, and the last,
    // from row 882, has the 119 that are left.
    const int band = (height + count - 1) / count;
    // Each band passes the same scale and a zero offset, so it is a window on one scaling of the
    // whole picture and the bands meet without a seam.
    auto scale_band = [&](int top) {
        const int rows = std::min(band, height - top);
        if (rows <= 0) return;
        // `dest` has no alpha channel, so transparent pixels are blended here over a checkerboard
        // whose two colours are both white.
        if (alpha)
            gdk_pixbuf_composite_color(source, dest, 0, top, width, rows, 0, 0, sx, sy, GDK_INTERP_BILINEAR, 255, 0, 0,
                                       1024, kWhite, kWhite);
        else
            gdk_pixbuf_scale(source, dest, 0, top, width, rows, 0, 0, sx, sy, GDK_INTERP_BILINEAR);
    };
    std::vector<std::thread> threads;
    // The first band runs on the calling thread, so eight bands start seven threads. All are
    // joined before the return, since they use this function's locals by reference.
    for (int top = band; top < height; top += band) threads.emplace_back(scale_band, top);
    scale_band(0);
    for (auto& thread : threads) thread.join();
}

using Clock = std::chrono::steady_clock;

// Moves `start` on to now, so calls in a row measure stretches that follow each other without a
// gap.
std::chrono::milliseconds since(Clock::time_point& start) {
    const auto now = Clock::now();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    start = now;
    return spent;
}

gboolean append(const gchar* bytes, gsize count, GError**, gpointer out) {
    static_cast<std::string*>(out)->append(bytes, count);
    return TRUE;
}

Scaled decoded_whole(int fd, const Target& target) {
    auto started = Clock::now();
    Pixbuf stored;
    Scaled decoded = decode(fd, stored);
    // Success is judged by the pixbuf; `decoded` is of use only for its reason when there is none.
    if (!stored) return decoded;
    const int stored_width = gdk_pixbuf_get_width(stored.get());
    Pixbuf turned(gdk_pixbuf_apply_embedded_orientation(stored.get()));
    if (!turned) return refused("the picture could not be turned");
    // When the picture was turned, `turned` is a second full copy, so the first is dropped before
    // the scaling.
    stored.reset();
    Scaled answer = ended(Outcome::scaled);
    answer.decoding = since(started);
    answer.original_width = std::uint32_t(gdk_pixbuf_get_width(turned.get()));
    answer.original_height = std::uint32_t(gdk_pixbuf_get_height(turned.get()));
    // A changed width shows a quarter turn. Stored as 4000 × 3000 and turned to 3000 × 4000, a
    // target of 2000 × 1500 becomes 1500 × 2000.
    const bool quarter_turn = int(answer.original_width) != stored_width;
    answer.width = quarter_turn ? target.height : target.width;
    answer.height = quarter_turn ? target.width : target.height;
    // Checked after the swap, so both sides of the comparison are in the turned picture's
    // directions. Equal sizes pass.
    if (answer.width < 1 || answer.height < 1 || answer.width > answer.original_width || answer.height > answer.original_height)
        return refused("the size asked for is not a reduction of the picture");
    Pixbuf scaled(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, int(answer.width), int(answer.height)));
    if (!scaled) return refused("no memory for the scaled picture");
    scale_into(turned.get(), scaled.get());
    turned.reset();
    answer.scaling = since(started);
    const std::string quality = std::to_string(target.quality);
    GError* failure = nullptr;
    if (!gdk_pixbuf_save_to_callback(scaled.get(), append, &answer.jpeg, "jpeg", &failure, "quality", quality.c_str(), nullptr))
        return refused(message_of(failure, "the JPEG could not be written"));
    answer.encoding = since(started);
    return answer;
}

}  // namespace

Scaled scale_to_jpeg(int fd, const Target& target) {
    // Checked here for both routes; the target's size is checked later, once the picture's own
    // size is known.
    if (target.quality < 1 || target.quality > 100) return refused("the quality must be 1 to 100");
    const auto started = Clock::now();
    Scaled scaled = png_rows::streamable(fd) ? png_scaling::scale(fd, target) : decoded_whole(fd, target);
    // Set for refused pictures too, and it includes the look at the header that chose the route.
    scaled.total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return scaled;
}

}  // namespace kova::platform::picture_scaling
