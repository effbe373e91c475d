/*
 * Runs a writer thread against a GLib input stream to check the bounded pipe between them: order
 * of bytes, waiting, late failure and a reader that leaves. Each thread holds its own copy of the
 * writing handle, while the test owns a reference to the stream and must unref it.
 */
#include "framework/byte_pipe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace kova {
namespace {

namespace pipe = framework::byte_pipe;

// Everything the stream gives, 8 KiB a read as WebKit asks; the error's text when a read fails.
std::string read_to_end(GInputStream* stream, std::string* failure) {
    // Bytes that came before a failure are returned as well, and *failure is left alone at a
    // normal end.
    std::string out;
    char buffer[8192];
    for (;;) {
        GError* error = nullptr;
        const gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, &error);
        // A negative count means that error is set and must be freed here; zero is the end of the
        // stream.
        if (got < 0) {
            *failure = error->message;
            g_error_free(error);
            return out;
        }
        if (got == 0) return out;
        out.append(buffer, std::size_t(got));
    }
}

TEST(BytePipe, TheReaderGetsEveryByteInOrderWhileTheWriterWaitsForIt) {
    std::string sent;
    // The pattern repeats every 251 bytes, which does not divide the 65536-byte pieces, so swapped
    // or lost pieces show up.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) sent.push_back(char(i * 7 % 251));
    pipe::Pipe made = pipe::create(256 * 1024);  // far less than is sent: the writer must wait
    std::thread writer([&sent, writing = made.writing] {
        for (std::size_t at = 0; at < sent.size(); at += 65536) ASSERT_TRUE(pipe::write(*writing, std::string_view(sent).substr(at, 65536)));
        pipe::end(*writing);
    });
    std::string failure;
    // Reading has to come before join: the writer cannot finish until someone empties the pipe, so
    // joining first would hang.
    const std::string got = read_to_end(made.stream, &failure);
    writer.join();
    EXPECT_EQ(failure, "");
    // A plain comparison keeps megabytes of text out of the failure message.
    EXPECT_TRUE(got == sent) << got.size() << " bytes of " << sent.size();
    g_object_unref(made.stream);
}

TEST(BytePipe, AFailureAfterTheStartFailsTheReadInsteadOfEndingIt) {
    pipe::Pipe made = pipe::create(1024);
    std::thread writer([writing = made.writing] {
        pipe::write(*writing, "the first rows");
        pipe::end(*writing, "the picture is damaged");
    });
    std::string failure;
    // The bytes written before the failure must still arrive, and only then the error.
    EXPECT_EQ(read_to_end(made.stream, &failure), "the first rows");
    EXPECT_EQ(failure, "the picture is damaged");
    writer.join();
    g_object_unref(made.stream);
}

TEST(BytePipe, AWriterStopsWhenTheReaderGoesAway) {
    for (bool close_first : {true, false}) {
        pipe::Pipe made = pipe::create(16);
        // A plain bool is enough, since it is read only after join.
        bool refused = false;
        std::thread writer([&refused, writing = made.writing] {
            // More than may wait: the writer waits for a reader that never comes.
            while (pipe::write(*writing, "twenty bytes a time.")) {
            }
            refused = true;
        });
        if (close_first) g_input_stream_close(made.stream, nullptr, nullptr);
        g_object_unref(made.stream);  // dropped, closed or not
        writer.join();
        EXPECT_TRUE(refused) << (close_first ? "closed" : "dropped");
    }
}

}  // namespace
}  // namespace kova
