/*
 * RGB rows go into libjpeg one at a time and leave as compressed bytes through one fixed buffer,
 * which is passed to the caller's sink when it fills and once more at the end. A writer from start
 * takes one write_row for every row of the height given, then finish; it carries the encoder, the
 * buffer and the error text between those calls. libjpeg's error handler must not return, so
 * begin, write_row and finish set a jump point before entering the library and turn a jump back
 * into false.
 */
#include "platform/jpeg_rows.hpp"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

namespace kova::platform::jpeg_rows {

constexpr std::size_t kOutBytes = 256 * 1024;

// Everything libjpeg's error exit jumps back over lives here.
struct Writer {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    // Valid only while the function that called setjmp is still running, so it is set afresh on
    // entry to the library.
    std::jmp_buf jump{};
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kOutBytes);
    Sink sink;
    std::string error;
    bool started = false;
};

namespace {

Writer& writer_of(j_common_ptr common) { return *static_cast<Writer*>(common->client_data); }

[[noreturn]] void on_error(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    writer_of(common).error = text;
    std::longjmp(writer_of(common).jump, 1);
}

void on_message(j_common_ptr, int) {}

void begin_output(j_compress_ptr encoder) {
    Writer& writer = writer_of(reinterpret_cast<j_common_ptr>(encoder));
    writer.destination.next_output_byte = writer.buffer.data();
    writer.destination.free_in_buffer = writer.buffer.size();
}

// libjpeg expects the whole buffer to be taken here, whatever free_in_buffer says. TRUE lets
// encoding continue; FALSE would suspend it.
boolean hand_on_full(j_compress_ptr encoder) {
    Writer& writer = writer_of(reinterpret_cast<j_common_ptr>(encoder));
    writer.sink(std::string_view(reinterpret_cast<const char*>(writer.buffer.data()), writer.buffer.size()));
    begin_output(encoder);
    return TRUE;
}

void hand_on_rest(j_compress_ptr encoder) {
    Writer& writer = writer_of(reinterpret_cast<j_common_ptr>(encoder));
    // With 200000 of the 262144 bytes still free, 62144 are handed on.
    const std::size_t used = writer.buffer.size() - writer.destination.free_in_buffer;
    if (used > 0) writer.sink(std::string_view(reinterpret_cast<const char*>(writer.buffer.data()), used));
}

bool begin(Writer& writer, std::uint32_t width, std::uint32_t height, int quality) {
    if (setjmp(writer.jump)) return false;
    jpeg_create_compress(&writer.encoder);
    writer.started = true;
    // Set after jpeg_create_compress, which clears the encoder except for err and client_data.
    writer.encoder.dest = &writer.destination;
    writer.encoder.image_width = width;
    writer.encoder.image_height = height;
    writer.encoder.input_components = 3;
    writer.encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&writer.encoder);
    jpeg_set_quality(&writer.encoder, quality, TRUE);
    jpeg_start_compress(&writer.encoder, TRUE);
    return true;
}

}  // namespace

void WriterDeleter::operator()(Writer* writer) const {
    // An encoder that was not created has nothing to destroy.
    if (writer->started) jpeg_destroy_compress(&writer->encoder);
    delete writer;
}

WriterPtr start(std::uint32_t width, std::uint32_t height, int quality, Sink sink, std::string& error) {
    WriterPtr writer(new Writer);
    writer->sink = std::move(sink);
    writer->encoder.err = jpeg_std_error(&writer->errors);
    writer->errors.error_exit = on_error;
    writer->errors.emit_message = on_message;
    writer->encoder.client_data = writer.get();
    writer->destination.init_destination = begin_output;
    writer->destination.empty_output_buffer = hand_on_full;
    writer->destination.term_destination = hand_on_rest;
    if (begin(*writer, width, height, quality)) return writer;
    error = writer->error;
    return nullptr;
}

bool write_row(Writer& writer, const std::uint8_t* rgb) {
    if (setjmp(writer.jump)) return false;
    JSAMPROW row = const_cast<JSAMPROW>(rgb);
    jpeg_write_scanlines(&writer.encoder, &row, 1);
    return true;
}

bool finish(Writer& writer) {
    if (setjmp(writer.jump)) return false;
    // libjpeg raises an error here if fewer rows were written than image_height.
    jpeg_finish_compress(&writer.encoder);
    return true;
}

const std::string& error(const Writer& writer) { return writer.error; }

}  // namespace kova::platform::jpeg_rows
