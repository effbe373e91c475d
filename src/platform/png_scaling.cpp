/*
 * Runs a PNG through two threads: decode() fills a short queue with blocks of rows, while
 * scale_and_encode(), on the calling thread, empties it into the scaler and the JPEG writer. They
 * meet only in Handover, whose lock guards the queue, the flags and the failure text. The header
 * comes first and lets the scaling side set itself up; `decoded` marks the end. scale() tells the
 * decoder to stop before it joins it, and reads the result after.
 */
#include "platform/png_scaling.hpp"

#include "platform/box_scaling.hpp"
#include "platform/jpeg_rows.hpp"
#include "platform/png_rows.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kova::platform::png_scaling {
namespace {

using picture_scaling::Outcome;
using picture_scaling::Scaled;
using Clock = std::chrono::steady_clock;

// Blocks of decoded rows waiting to be scaled: a few, so memory stays small and the decoder waits when
// the scaling falls behind.
constexpr std::size_t kMostWaiting = 8;

struct Block {
    std::vector<std::uint8_t> rgb;
    std::uint32_t rows = 0;
};

// What the decoding thread and the scaling one share.
struct Handover {
    std::mutex lock;
    // One condition for every kind of change, so it is signalled with notify_all and each waiter
    // tests its own predicate again.
    std::condition_variable changed;
    // Set only when the size was accepted; a refused picture leaves it empty and sets `failure`.
    std::optional<png_rows::Header> header;
    std::deque<Block> waiting;
    bool decoded = false;    // the decoder is done, whole or not
    bool abandoned = false;  // the scaling stopped: the decoder may stop too
    std::string failure;     // why the decoding stopped short
    std::chrono::nanoseconds decoding{0};
};

std::chrono::milliseconds in_ms(std::chrono::nanoseconds spent) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(spent);
}

// Why a picture of `header` is not scaled to `target`; empty when it is.
std::string refusal(const png_rows::Header& header, const picture_scaling::Target& target) {
    // Multiplied in 64 bits, since two 32-bit sides can overflow 32.
    const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    if (pixels > picture_scaling::kMostPixels)
        return "the picture states " + std::to_string(pixels) + " pixels, more than can be decoded";
    if (target.width < 1 || target.height < 1 || target.width > header.width || target.height > header.height)
        return "the size asked for is not a reduction of the picture";
    return {};
}

void decode(int fd, const picture_scaling::Target& target, Handover& handover) {
    auto started = Clock::now();
    // Time spent waiting for room is kept apart, so 900 ms in all with 300 ms of waiting is
    // reported as 600 ms of decoding.
    std::chrono::nanoseconds waited{0};
    const auto on_header = [&](const png_rows::Header& header) {
        std::lock_guard hold(handover.lock);
        handover.failure = refusal(header, target);
        if (handover.failure.empty()) handover.header = header;
        handover.changed.notify_all();
        return handover.failure.empty();
    };
    const auto on_rows = [&](const std::uint8_t* rows, std::uint32_t count) {
        // The rows are copied because the reader reuses its buffer for the next block, and copied
        // before the lock is taken so the other thread is not held up. The header can be read
        // without the lock: only this thread writes it.
        Block block{std::vector<std::uint8_t>(rows, rows + std::size_t(handover.header->width) * 3 * count), count};
        const auto asked = Clock::now();
        std::unique_lock hold(handover.lock);
        // Also wakes when the scaling gave up; otherwise a full queue would hold this thread for
        // good.
        handover.changed.wait(hold, [&] { return handover.abandoned || handover.waiting.size() < kMostWaiting; });
        waited += Clock::now() - asked;
        if (handover.abandoned) return false;
        handover.waiting.push_back(std::move(block));
        handover.changed.notify_all();
        return true;
    };
    std::string failure = png_rows::read(fd, on_header, on_rows);
    std::lock_guard hold(handover.lock);
    // A refusal from on_header is kept. The reader then reports only that the picture was not
    // read, which would hide the reason.
    if (handover.failure.empty()) handover.failure = std::move(failure);
    // Set under the same lock as the failure, so whoever sees `decoded` also sees why.
    handover.decoded = true;
    handover.decoding = Clock::now() - started - waited;
    handover.changed.notify_all();
}

Scaled refused(std::string reason) {
    Scaled scaled;
    scaled.reason = std::move(reason);
    return scaled;
}

// Takes the decoded rows as they come, scales and encodes them into `answer`; why not when it failed.
std::string scale_and_encode(Handover& handover, const picture_scaling::Target& target, Scaled& answer) {
    std::unique_lock hold(handover.lock);
    // A file that fails before its header is accepted sets only `decoded`, so waiting for the
    // header alone would not end.
    handover.changed.wait(hold, [&] { return handover.header || handover.decoded; });
    if (!handover.header) return handover.failure;
    const png_rows::Header header = *handover.header;
    hold.unlock();
    answer.original_width = header.width;
    answer.original_height = header.height;
    answer.width = target.width;
    answer.height = target.height;
    std::string error;
    auto writer = jpeg_rows::start(target.width, target.height, target.quality,
                                   [&answer](std::string_view bytes) { answer.jpeg.append(bytes); }, error);
    if (!writer) return "the JPEG could not be written: " + error;
    auto scaler = box_scaling::scaler_for(header.width, header.height, target.width, target.height);
    std::chrono::nanoseconds encoding{0};
    bool written = true;
    const auto encode = [&](const std::uint8_t* rgb) {
        const auto started = Clock::now();
        // After one failed row no more are written, and the block loop stops as well.
        written = written && jpeg_rows::write_row(*writer, rgb);
        encoding += Clock::now() - started;
    };
    std::chrono::nanoseconds scaling{0};
    for (;;) {
        hold.lock();
        // Waiting blocks come before `decoded`: the loop ends only when the decoder is done and
        // the queue is empty. It leaves with the lock held, which the read of `failure` below
        // needs.
        handover.changed.wait(hold, [&] { return !handover.waiting.empty() || handover.decoded; });
        if (handover.waiting.empty()) break;
        Block block = std::move(handover.waiting.front());
        handover.waiting.pop_front();
        // Wakes a decoder that waits for room in the queue.
        handover.changed.notify_all();
        hold.unlock();
        const auto started = Clock::now();
        const auto encoded = encoding;
        for (std::uint32_t row = 0; row < block.rows && written; ++row)
            box_scaling::add_row(scaler, block.rgb.data() + std::size_t(row) * header.width * 3, encode);
        // Rows are encoded inside add_row, so that share is taken out: 10 ms for a block with 4 ms
        // of encoding adds 6 ms to the scaling.
        scaling += Clock::now() - started - (encoding - encoded);
        if (!written) return "the JPEG could not be written: " + jpeg_rows::error(*writer);
    }
    // A picture cut short may have had its good rows encoded already; the failure still discards
    // the JPEG.
    std::string failure = handover.failure;
    hold.unlock();
    if (!failure.empty()) return failure;
    const auto finishing = Clock::now();
    if (!jpeg_rows::finish(*writer)) return "the JPEG could not be written: " + jpeg_rows::error(*writer);
    encoding += Clock::now() - finishing;
    answer.scaling = in_ms(scaling);
    answer.encoding = in_ms(encoding);
    return {};
}

}  // namespace

Scaled scale(int fd, const picture_scaling::Target& target) {
    Handover handover;
    // The thread gets references to `target` and `handover`, so it must be joined before this
    // function returns.
    std::thread decoder(decode, fd, std::cref(target), std::ref(handover));
    Scaled answer;
    std::string failure = scale_and_encode(handover, target, answer);
    {
        std::lock_guard hold(handover.lock);
        // Set on success as well, where the decoder has already finished its rows. After a failure
        // it frees a decoder stuck at a full queue, without which the join would hang.
        handover.abandoned = true;
        handover.changed.notify_all();
    }
    decoder.join();
    if (!failure.empty()) return refused(std::move(failure));
    answer.outcome = Outcome::scaled;
    // No lock is needed after the join.
    answer.decoding = in_ms(handover.decoding);
    return answer;
}

}  // namespace kova::platform::png_scaling
