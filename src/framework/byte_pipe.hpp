#pragma once
// An input stream whose bytes a worker thread writes as it makes them: an answer can start before its
// body is complete (a picture scaled row by row is read by the page while it is still being encoded).
// The writer waits while the reader is more than a few megabytes behind, so memory stays bounded; a
// failure after the start reaches the reader as a read error, never as a body cut short.
#include <gio/gio.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kova::framework::byte_pipe {

struct Shared;

struct Pipe {
    GInputStream* stream = nullptr;   // the reader's end: one reference, the caller's
    std::shared_ptr<Shared> writing;  // the writer's end; it outlives the stream harmlessly
};

// A new pipe; `most_waiting` bytes may wait for the reader.
Pipe create(std::size_t most_waiting);

// Adds `bytes`, waiting while too many wait unread. False once the reader closed or dropped the
// stream: stop. From any thread.
bool write(Shared& writing, std::string_view bytes);

// No more bytes: the reader gets what waits, then the end, or, when `failure` is not empty, an error
// with that text.
void end(Shared& writing, const std::string& failure = {});

}  // namespace kova::framework::byte_pipe
