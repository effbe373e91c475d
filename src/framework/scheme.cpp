#include "framework/scheme.hpp"

#include "framework/answer_packing.hpp"
#include "framework/executors.hpp"
#include "framework/file_grants.hpp"
#include "framework/init_script.hpp"
#include "framework/ipc.hpp"
#include "framework/json_bounds.hpp"
#include "framework/window_host.hpp"
#include "logging/logging.hpp"
#include "platform/picture_scaling.hpp"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

namespace kova::framework::scheme {
namespace {

constexpr std::string_view kLogTarget = "app_lib::framework::scheme";

struct Content {
    assets::Table table;
    std::string policy;
};

Content& content() {
    static Content value;  // set once before the first view exists
    return value;
}

using Headers = std::vector<std::pair<std::string_view, std::string>>;

void finish(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body,
            const Headers& headers = {}) {
    // The stream reads the text where it lies: a large answer is not copied on the GTK thread.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    const gint64 size = gint64(owned->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
    if (content_type) webkit_uri_scheme_response_set_content_type(response, content_type);
    if (!headers.empty()) {
        SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : headers)
            soup_message_headers_append(soup_headers, std::string(name).c_str(), value.c_str());
        webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Reads at most one byte more than the bound, which is enough for the bound's check to refuse it,
// and no more than the length the page stated: asking WebKit's body stream for its end costs
// about a millisecond, whatever the body's size.
std::string read_all(GInputStream* stream, std::optional<std::size_t> stated) {
    const std::size_t most = std::min(json_bounds::Limits{}.max_bytes + 1, stated.value_or(SIZE_MAX));
    std::string body;
    std::size_t size = 0;
    while (size < most) {
        if (body.size() - size < 65536) body.resize(std::min(most, std::max<std::size_t>(2 * body.size(), 65536)));
        gssize n = g_input_stream_read(stream, body.data() + size, body.size() - size, nullptr, nullptr);
        if (n <= 0) break;
        size += std::size_t(n);
    }
    body.resize(size);
    return body;
}

// The request body, read where the command runs. WebKit's body stream reads the request's data
// in place and takes no reference while it does, so another thread may read it; the stream is
// let go on the GTK thread, which owns the request data it holds on to.
ipc::Body body_of(WebKitURISchemeRequest* request, std::optional<std::size_t> stated) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return {};
    auto held = std::shared_ptr<GInputStream>(stream, [](GInputStream* s) { on_main_loop([s] { g_object_unref(s); }); });
    return ipc::Body::read_later([held, stated] { return read_all(held.get(), stated); });
}

// A call refused for its key ends here and now: nothing of it is kept, and the page learns
// nothing but that the request failed.
void refuse(WebKitURISchemeRequest* request) {
    GError* refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused");
    webkit_uri_scheme_request_finish_error(request, refused);
    g_error_free(refused);
}

std::string header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

// A length the page states for its body; anything but plain digits is no statement at all.
std::optional<std::size_t> stated_length(const std::string& text) {
    std::size_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string unescape(const char* text) {
    char* plain = g_uri_unescape_string(text, nullptr);
    std::string out = plain ? plain : "";
    g_free(plain);
    return out;
}

void serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
    const assets::PackedAsset* asset = assets::resolve(content().table, path);
    if (asset == nullptr) return finish(request, 404, "text/plain", "not found");
    auto bytes = assets::decompress(*asset);
    if (!bytes) return finish(request, 500, "text/plain", bytes.error());
    std::string type(assets::mime_type(asset->path));
    Headers headers;
    if (type == "text/html" && !content().policy.empty()) headers.emplace_back("Content-Security-Policy", content().policy);
    finish(request, 200, type.c_str(), std::move(*bytes), headers);
}

constexpr gsize kPickedReadBytes = 1 << 20;

// The size and quality a scaled picture's address asks for (?width=&height=&quality=); none when one is
// missing or not plain digits.
std::optional<platform::picture_scaling::Target> scaling_target(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* query = uri ? std::strchr(uri, '?') : nullptr;
    if (!query) return std::nullopt;
    GHashTable* params = g_uri_parse_params(query + 1, -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (!params) return std::nullopt;
    auto number = [params](const char* name) -> std::optional<std::size_t> {
        const char* value = static_cast<const char*>(g_hash_table_lookup(params, name));
        return value ? stated_length(value) : std::nullopt;
    };
    const auto width = number("width"), height = number("height"), quality = number("quality");
    g_hash_table_unref(params);
    if (!width || !height || !quality || *width > UINT32_MAX || *height > UINT32_MAX || *quality > 100) return std::nullopt;
    return platform::picture_scaling::Target{std::uint32_t(*width), std::uint32_t(*height), int(*quality)};
}

void log_scaling(const platform::picture_scaling::Scaled& scaled) {
    using platform::picture_scaling::Outcome;
    if (scaled.outcome != Outcome::scaled) {
        logging::warn(kLogTarget, std::string("[picture-scaling] ") +
                                      (scaled.outcome == Outcome::unknown_format ? "not read here: " : "refused: ") + scaled.reason);
        return;
    }
    logging::info(kLogTarget, "[picture-scaling] " + std::to_string(scaled.original_width) + "x" +
                                  std::to_string(scaled.original_height) + " to " + std::to_string(scaled.width) + "x" +
                                  std::to_string(scaled.height) + " decode_ms=" + std::to_string(scaled.decoding.count()) +
                                  " scale_ms=" + std::to_string(scaled.scaling.count()) + " encode_ms=" +
                                  std::to_string(scaled.encoding.count()) + " total_ms=" + std::to_string(scaled.total.count()) + " bytes=" + std::to_string(scaled.jpeg.size()));
}

// A picked picture scaled as a JPEG on a pool thread, its sizes in the answer's headers. 415 when no
// decoder here reads it (the page may try its own), 422 when it is no picture that can be scaled.
void serve_scaled(WebKitURISchemeRequest* request, int fd) {
    auto target = scaling_target(request);
    if (!target) {
        ::close(fd);
        return finish(request, 400, "text/plain; charset=utf-8", "the width, height and quality to scale to are missing");
    }
    g_object_ref(request);
    spawn_blocking([request, fd, target = *target] {
        auto scaled = platform::picture_scaling::scale_to_jpeg(fd, target);
        ::close(fd);
        log_scaling(scaled);
        on_main_loop([request, scaled = std::move(scaled)]() mutable {
            using platform::picture_scaling::Outcome;
            if (scaled.outcome == Outcome::scaled) {
                Headers headers{{"Cache-Control", "no-store"},
                                {"X-Kova-Original-Width", std::to_string(scaled.original_width)},
                                {"X-Kova-Original-Height", std::to_string(scaled.original_height)},
                                {"X-Kova-Width", std::to_string(scaled.width)},
                                {"X-Kova-Height", std::to_string(scaled.height)}};
                finish(request, 200, "image/jpeg", std::move(scaled.jpeg), headers);
            } else {
                finish(request, scaled.outcome == Outcome::unknown_format ? 415 : 422, "text/plain; charset=utf-8", scaled.reason);
            }
            g_object_unref(request);
        });
    });
}

// A picked file's bytes, streamed from the file as the page reads them: only to the page that picked
// it, once (see file_grants).
void serve_picked(WebKitURISchemeRequest* request, std::string_view token) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::strcmp(method, "GET") != 0) return finish(request, 405, "text/plain", "method not allowed");
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto window = view ? window_host::label_of(view) : std::nullopt;
    std::string origin = header(request, "Origin");
    if (!window || !is_app_uri(webkit_web_view_get_uri(view)) || !(origin.empty() || origin == kOrigin))
        return finish(request, 403, "text/plain; charset=utf-8", "a picked file is read only by the page that picked it");
    auto opened = file_grants::open(token, *window);
    if (!opened) return finish(request, 404, "text/plain; charset=utf-8", opened.error());
    if (opened->use == file_grants::Use::scaled_picture) return serve_scaled(request, opened->fd);
    // WebKit asks for the body a few kilobytes at a time; a file's read goes to a worker thread, so
    // reads are gathered into large ones and the small asks are answered from memory.
    GInputStream* file = g_unix_input_stream_new(opened->fd, TRUE);
    GInputStream* stream = g_buffered_input_stream_new_sized(file, kPickedReadBytes);
    g_object_unref(file);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(opened->size));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, opened->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void serve_call(WebKitURISchemeRequest* request, const std::string& command) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::strcmp(method, "OPTIONS") == 0) return finish(request, 200, nullptr, "");
    if (!method || std::strcmp(method, "POST") != 0) return finish(request, 405, "text/plain", "method not allowed");

    std::string key = header(request, std::string(init_script::kKeyHeader).c_str());
    if (!ipc::key_matches(key)) {
        ipc::report_wrong_key(command);
        return refuse(request);
    }
    auto stated = stated_length(header(request, std::string(init_script::kBodyLengthHeader).c_str()));
    ipc::Call call{command, body_of(request, stated), std::move(key)};
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    ipc::Caller caller;
    caller.window = view ? window_host::label_of(view) : std::nullopt;
    std::string origin = header(request, "Origin");
    caller.app_origin_top_frame =
        view && is_app_uri(webkit_web_view_get_uri(view)) && (origin.empty() || origin == kOrigin);

    std::string packing = header(request, std::string(answer_packing::kAcceptHeader).c_str());

    g_object_ref(request);
    bool accepted = ipc::handle(std::move(call), caller, [request, packing = std::move(packing)](Result<Json> result) {
        // The answer's text, deflated when large, is made on the thread that answers; the GTK
        // thread only hands it over.
        const bool ok = result.ok();
        std::string text = ok ? result->dump() : result.error();
        Headers headers;
        if (ok) {
            if (auto packed = answer_packing::pack(text, packing)) {
                text = std::move(*packed);
                headers.emplace_back(answer_packing::kPackedHeader, std::string(answer_packing::kFormat));
            }
        }
        on_main_loop([request, ok, text = std::move(text), headers = std::move(headers)]() mutable {
            if (ok)
                finish(request, 200, "application/json", std::move(text), headers);
            else
                finish(request, 400, "text/plain; charset=utf-8", std::move(text));
            g_object_unref(request);
        });
    });
    if (!accepted) {
        refuse(request);
        g_object_unref(request);
    }
}

}  // namespace

void set_content(assets::Table table, std::string policy) { content() = {table, std::move(policy)}; }

bool is_app_uri(const char* uri) {
    if (uri == nullptr) return false;
    std::string_view text(uri);
    std::string_view origin(kOrigin);
    return text.size() > origin.size() && text.substr(0, origin.size()) == origin && text[origin.size()] == '/';
}

void handle_request(WebKitURISchemeRequest* request, gpointer) {
    std::string path = unescape(webkit_uri_scheme_request_get_path(request));
    const std::string_view prefix = init_script::kIpcPath;
    if (path.compare(0, prefix.size(), prefix) == 0) return serve_call(request, path.substr(prefix.size()));
    if (file_grants::is_address(path)) return serve_picked(request, file_grants::token_of(path));
    serve_asset(request, path);
}

}  // namespace kova::framework::scheme
