/*
 * Connects a writer to a GLib input stream through a bounded queue of byte pieces. create makes
 * the stream and shares its state with the writer; write queues pieces, read_some copies them out,
 * and end or close_reading finishes from either side. One mutex guards that state and one
 * condition variable wakes both sides, so each wait tests its own condition again. Queued pieces
 * are read before an end or failure is reported.
 */
#include "framework/byte_pipe.hpp"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace kova::framework::byte_pipe {

struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    std::size_t read_of_first = 0;  // bytes of the first waiting piece already read
    // A half-read piece counts in full here until its last byte is taken.
    std::size_t waiting_bytes = 0;
    std::size_t most_waiting = 0;
    bool ended = false;
    bool closed = false;  // by the reader
    std::string failure;
};

}  // namespace kova::framework::byte_pipe

extern "C" {
struct KovaBytePipe {
    GInputStream parent;
    // GObject allocates this struct as raw memory and runs no C++ constructor or destructor, so
    // the shared_ptr is made in init and deleted in finalize.
    std::shared_ptr<kova::framework::byte_pipe::Shared>* shared;
};
struct KovaBytePipeClass {
    GInputStreamClass parent_class;
};
}

G_DEFINE_TYPE(KovaBytePipe, kova_byte_pipe, G_TYPE_INPUT_STREAM)

namespace kova::framework::byte_pipe {
namespace {

// How often a waiting read looks whether it was cancelled.
constexpr auto kCancelCheck = std::chrono::milliseconds(50);

Shared& shared_of(gpointer stream) { return **reinterpret_cast<KovaBytePipe*>(stream)->shared; }

gssize read_some(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    Shared& shared = shared_of(stream);
    std::unique_lock hold(shared.lock);
    while (shared.waiting.empty() && !shared.ended && !shared.closed) {
        if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
        // Waits in short turns because cancelling does not signal this condition variable; the
        // lock is released meanwhile so that write can add.
        shared.changed.wait_for(hold, kCancelCheck);
    }
    if (shared.waiting.empty()) {
        // A close by the reader outranks a failure and reads as a plain end.
        if (shared.failure.empty() || shared.closed) return 0;
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, shared.failure.c_str());
        return -1;
    }
    gsize done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count && !shared.waiting.empty()) {
        const std::string& first = shared.waiting.front();
        // With 4 bytes of a 10-byte piece read and 20 wanted, this takes 6; the next piece may
        // give up to 14.
        const std::size_t part = std::min(count - done, first.size() - shared.read_of_first);
        std::memcpy(out + done, first.data() + shared.read_of_first, part);
        done += part;
        shared.read_of_first += part;
        if (shared.read_of_first == first.size()) {
            shared.waiting_bytes -= first.size();
            shared.waiting.pop_front();
            shared.read_of_first = 0;
        }
    }
    shared.changed.notify_all();
    return gssize(done);
}

gboolean close_reading(GInputStream* stream, GCancellable*, GError**) {
    Shared& shared = shared_of(stream);
    std::lock_guard hold(shared.lock);
    shared.closed = true;
    shared.waiting.clear();
    shared.waiting_bytes = 0;
    shared.changed.notify_all();
    return TRUE;
}

// A reader that drops the stream unclosed lets the writer go too.
void finalize(GObject* object) {
    // Closing needs the shared state, so it comes before the delete, which drops only the stream's
    // share.
    close_reading(G_INPUT_STREAM(object), nullptr, nullptr);
    delete reinterpret_cast<KovaBytePipe*>(object)->shared;
    G_OBJECT_CLASS(kova_byte_pipe_parent_class)->finalize(object);
}

}  // namespace
}  // namespace kova::framework::byte_pipe

static void kova_byte_pipe_class_init(KovaBytePipeClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = kova::framework::byte_pipe::finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = kova::framework::byte_pipe::read_some;
    G_INPUT_STREAM_CLASS(klass)->close_fn = kova::framework::byte_pipe::close_reading;
}

static void kova_byte_pipe_init(KovaBytePipe* self) {
    self->shared = new std::shared_ptr<kova::framework::byte_pipe::Shared>(std::make_shared<kova::framework::byte_pipe::Shared>());
}

namespace kova::framework::byte_pipe {

Pipe create(std::size_t most_waiting) {
    auto* pipe = static_cast<KovaBytePipe*>(g_object_new(kova_byte_pipe_get_type(), nullptr));
    (*pipe->shared)->most_waiting = most_waiting;
    return {G_INPUT_STREAM(pipe), *pipe->shared};
}

bool write(Shared& shared, std::string_view bytes) {
    std::unique_lock hold(shared.lock);
    // The limit is tested before adding, so one piece can pass it: with a limit of 100 and 99
    // waiting, 50 more bytes still go in.
    shared.changed.wait(hold, [&] { return shared.closed || shared.waiting_bytes < shared.most_waiting; });
    if (shared.closed) return false;
    // An empty piece in the queue could make read_some return 0, which means end of stream.
    if (bytes.empty()) return true;
    shared.waiting.emplace_back(bytes);
    shared.waiting_bytes += bytes.size();
    shared.changed.notify_all();
    return true;
}

void end(Shared& shared, const std::string& failure) {
    std::lock_guard hold(shared.lock);
    shared.ended = true;
    shared.failure = failure;
    shared.changed.notify_all();
}

}  // namespace kova::framework::byte_pipe
