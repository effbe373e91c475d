/*
 * Reads the proxy command's argument into an HttpRequest and writes the response back as JSON.
 * Both accepted shapes, object and array, go through read_fields, which asks a small lookup
 * function for each field by index. Checking stops at the first problem, in the order url, method,
 * headers, body, and that text becomes the error.
 */
#include "http/http_request.hpp"

#include "lib/command_args.hpp"

#include <array>

namespace kova::http {
namespace {

constexpr std::string_view kRecord = "struct HttpRequest";
// The order is a contract: a field's index here is also its position in the array form.
constexpr std::array<std::string_view, 4> kFields{"url", "method", "headers", "body"};

std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + lib::describe_json_value(value) + ", expected " + std::string(expected);
}

Result<std::string> read_string(const Json& value) {
    if (!value.is_string()) return error(invalid_type(value, "a string"));
    return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_string(const Json* value) {
    // An absent key and an explicit null both mean "not given".
    if (value == nullptr || value->is_null()) return std::optional<std::string>();
    auto text = read_string(*value);
    if (!text.ok()) return Error{text.error()};
    return std::optional<std::string>(*text);
}

Result<std::optional<Json>> read_optional_headers(const Json* value) {
    if (value == nullptr || value->is_null()) return std::optional<Json>();
    if (!value->is_object()) return error(invalid_type(*value, "a map"));
    // Checking each value here lets build_request_headers take them as strings without a test of
    // its own.
    for (const auto& entry : value->items())
        if (!entry.value().is_string()) return error(invalid_type(entry.value(), "a string"));
    return std::optional<Json>(*value);
}

// The four fields in order; `field(i)` gives field i's value, or nullptr when the key is absent.
template <class Field>
Result<HttpRequest> read_fields(Field field) {
    HttpRequest request;
    for (std::size_t i = 0; i < 2; ++i) {
        const Json* value = field(i);
        // Only an absent key counts as missing; a null url or method reaches read_string and is
        // reported as a wrong type.
        if (value == nullptr) return error("missing field `" + std::string(kFields[i]) + "`");
        auto text = read_string(*value);
        if (!text.ok()) return Error{text.error()};
        (i == 0 ? request.url : request.method) = *text;
    }
    auto headers = read_optional_headers(field(2));
    if (!headers.ok()) return Error{headers.error()};
    request.headers = *headers;
    auto body = read_optional_string(field(3));
    if (!body.ok()) return Error{body.error()};
    request.body = *body;
    return request;
}

}  // namespace

Result<HttpRequest> read_http_request(const Json& value) {
    if (value.is_object()) {
        return read_fields(
            [&](std::size_t i) -> const Json* {
                // Keys other than the four are never looked up, so extra ones are ignored. The
                // returned pointer refers into `value`, which outlives the read.
                auto it = value.find(std::string(kFields[i]));
                return it == value.end() ? nullptr : &*it;
            });
    }
    if (value.is_array()) {
        // The two length checks leave exactly four elements, so indexes 0 to 3 are in range and
        // the lookup never gives nullptr. A caller using the array form leaves out headers or body
        // by passing null.
        if (value.size() < 4)
            return error("invalid length " + std::to_string(value.size()) + ", expected " + std::string(kRecord) + " with 4 elements");
        if (value.size() > 4) return error("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
        return read_fields([&](std::size_t i) -> const Json* { return &value[i]; });
    }
    return error(invalid_type(value, kRecord));
}

Json to_json(const HttpResponse& response) {
    return Json{{"status", response.status},
                {"statusText", response.status_text},
                {"headers", response.headers},
                {"body", response.body}};
}

}  // namespace kova::http
