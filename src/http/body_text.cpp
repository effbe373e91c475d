/*
 * Turns raw response bytes into UTF-8 text. decode_body picks the decoder: a byte-order mark
 * settles it first, then the label that charset_of cuts out of the content type. UTF-8 and the
 * windows-1252 family have decoders written here, and other labels go through iconv, which falls
 * back to the UTF-8 decoder when it cannot open the label. The label tests compare exact
 * lower-case text, so they depend on charset_of lowering its result.
 */
#include "http/body_text.hpp"

#include "http/text.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace kova::http {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends one code point as one to four UTF-8 bytes, chosen by its size. For 0x20AC the third
// branch gives 0xE0|2, 0x80|2 and 0x80|0x2C, which is E2 82 AC. Surrogates and values past
// 0x10FFFF are not checked for, so the caller must not pass them.
void append_code_point(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 with each maximal invalid subsequence replaced by one U+FFFD, as browsers decode.
std::string decode_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            ++i;
            continue;
        }
        std::size_t need = 0;
        // Bounds for the second byte only. The narrowed cases keep out overlong forms (E0, F0),
        // surrogates (ED) and values above U+10FFFF (F4). C0, C1 and F5 to FF can never lead a
        // sequence, so they take the else branch.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
        else if (b0 >= 0xE0 && b0 <= 0xEF) { need = 2; if (b0 == 0xE0) lo = 0xA0; if (b0 == 0xED) hi = 0x9F; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { need = 3; if (b0 == 0xF0) lo = 0x90; if (b0 == 0xF4) hi = 0x8F; }
        else { out += kReplacement; ++i; continue; }
        std::size_t j = i + 1;
        std::size_t good = 0;
        for (; good < need && j < bytes.size(); ++good, ++j) {
            auto b = static_cast<unsigned char>(bytes[j]);
            if (b < lo || b > hi) break;
            // From the third byte on, the full continuation range applies again.
            lo = 0x80;
            hi = 0xBF;
        }
        if (good == need) out.append(bytes.substr(i, need + 1));
        else out += kReplacement;
        // j stands on the first byte that did not fit, so that byte is read again as a possible
        // start. For E2 82 41, the first two bytes give one replacement character and 41 still
        // comes out as "A".
        i = j;
    }
    return out;
}

// Browsers read the Latin-1 labels as windows-1252; its 0x80-0x9F row differs from Latin-1.
std::string decode_windows_1252(std::string_view bytes) {
    // Indexed by byte minus 0x80: byte 0x93 reads entry 19, 0x201C. Entries equal to their own
    // byte, such as 0x81, pass through as control characters. Bytes outside this row already equal
    // their code points.
    static constexpr std::array<std::uint16_t, 32> kHighControls{
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        append_code_point(out, c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c);
    }
    return out;
}

bool is_windows_1252_label(std::string_view label) {
    // The array size is fixed, so it must change along with the list.
    static constexpr std::array<std::string_view, 17> kLabels{
        "ansi_x3.4-1968", "ascii",      "cp1252",     "cp819",     "csisolatin1", "ibm819",
        "iso-8859-1",     "iso-ir-100", "iso8859-1",  "iso88591",  "iso_8859-1",  "iso_8859-1:1987",
        "l1",             "latin1",     "us-ascii",   "windows-1252", "x-cp1252"};
    for (auto known : kLabels)
        if (known == label) return true;
    return false;
}

bool is_utf8_label(std::string_view label) {
    return label.empty() || label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8" ||
           label == "unicode11utf8" || label == "unicode20utf8" || label == "x-unicode20utf8";
}

// Any other charset the C library knows; an unknown label reads as UTF-8.
std::string decode_with_iconv(std::string_view bytes, const std::string& label) {
    iconv_t cd = iconv_open("UTF-8", label.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return decode_utf8(bytes);
    std::string out;
    std::array<char, 4096> buffer{};
    // iconv takes a non-const pointer but does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
        char* dst = buffer.data();
        std::size_t dst_left = buffer.size();
        std::size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
        // Output is kept before the result is examined, because a call that stops early has still
        // converted everything up to that point.
        out.append(buffer.data(), buffer.size() - dst_left);
        if (rc != static_cast<std::size_t>(-1)) continue;
        // The buffer is full but the input is fine; `in` has moved on, so the next round continues
        // with an empty buffer.
        if (errno == E2BIG) continue;
        // An invalid or cut-off sequence: one replacement character, then go on after it.
        out += kReplacement;
        // iconv leaves `in` at the start of the sequence it refused. Stepping over one byte
        // guarantees progress; without it the loop would meet the same error forever.
        ++in;
        --in_left;
        // Puts the converter back in its initial shift state, so a stateful charset does not carry
        // a half-finished state past the error.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string charset_of(std::string_view content_type) {
    // Starting at the first semicolon skips the media type itself. The first charset parameter
    // wins: `text/html; Charset="UTF-8"` gives `utf-8`.
    std::size_t start = content_type.find(';');
    while (start != std::string_view::npos) {
        std::size_t end = content_type.find(';', start + 1);
        std::string_view param = trim_whitespace(content_type.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
        std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && lower_ascii(trim_whitespace(param.substr(0, eq))) == "charset") {
            std::string_view value = trim_whitespace(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return lower_ascii(trim_whitespace(value));
        }
        start = end;
    }
    return {};
}

std::string decode_body(std::string_view bytes, std::string_view content_type) {
    // A byte-order mark names the encoding more surely than the header does.
    if (bytes.starts_with("\xEF\xBB\xBF")) return decode_utf8(bytes.substr(3));
    // The mark is cut off, so the byte order has to be spelled out in the charset name.
    if (bytes.starts_with("\xFF\xFE")) return decode_with_iconv(bytes.substr(2), "UTF-16LE");
    if (bytes.starts_with("\xFE\xFF")) return decode_with_iconv(bytes.substr(2), "UTF-16BE");

    std::string label = charset_of(content_type);
    if (is_utf8_label(label)) return decode_utf8(bytes);
    if (is_windows_1252_label(label)) return decode_windows_1252(bytes);
    return decode_with_iconv(bytes, label);
}

}  // namespace kova::http
