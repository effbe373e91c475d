#include "http/target_url.hpp"

#include "http/text.hpp"

#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <memory>

namespace kova::http {
namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

std::string url_error(CURLUcode code) { return "Invalid HTTP URL: " + std::string(curl_url_strerror(code)); }

bool has_non_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

// International names go on the wire in punycode, mapped the way browsers map them (UTS #46,
// non-transitional). The URL library's own conversion depends on the process locale, so it is
// done here.
Result<std::string> to_ascii_host(const std::string& host) {
    char* ascii = nullptr;
    int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(host.c_str()), reinterpret_cast<uint8_t**>(&ascii),
                            IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) return error("Invalid HTTP URL: invalid international domain name (" + std::string(idn2_strerror(rc)) + ")");
    std::string out(ascii);
    idn2_free(ascii);
    return out;
}

// Where the path starts: after "scheme://authority" or "//authority", else at the beginning
// (a relative reference).
std::size_t path_start(std::string_view text) {
    std::size_t authority = std::string_view::npos;
    if (auto sep = text.find("://"); sep != std::string_view::npos &&
        text.substr(0, sep).find_first_of("/?#") == std::string_view::npos)
        authority = sep + 3;
    else if (text.starts_with("//"))
        authority = 2;
    if (authority == std::string_view::npos) return 0;
    return std::min(text.find_first_of("/?#", authority), text.size());
}

// Prepares URL text the way a browser's URL parser reads it: C0 controls and spaces at either
// end and tabs and line breaks anywhere are ignored; spaces, controls and non-ASCII bytes after
// the host are percent-encoded. The host itself is left for the IDNA step.
std::string browser_clean(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string kept;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') kept += c;
    const std::size_t start = path_start(kept);
    std::string out = kept.substr(0, start);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = start; i < kept.size(); ++i) {
        auto c = static_cast<unsigned char>(kept[i]);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Result<std::string> get_part(CURLU* handle, CURLUPart part) {
    CurlText text;
    CURLUcode rc = curl_url_get(handle, part, &text.text, 0);
    if (rc != CURLUE_OK) return Error{std::to_string(rc)};
    return std::string(text.text);
}

}  // namespace

Result<TargetUrl> check_target_url(std::string_view text, const HostAllowList& allow, std::string_view base) {
    UrlHandle handle(curl_url());
    if (!handle) return error("Invalid HTTP URL: out of memory");
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
    if (!base.empty()) {
        if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, std::string(base).c_str(), flags); rc != CURLUE_OK)
            return error(url_error(rc));
    }
    if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, browser_clean(text).c_str(), flags); rc != CURLUE_OK)
        return error(url_error(rc));

    auto scheme = get_part(handle.get(), CURLUPART_SCHEME);
    if (!scheme.ok() || (*scheme != "http" && *scheme != "https")) return error("Unsupported HTTP URL scheme");

    auto host = get_part(handle.get(), CURLUPART_HOST);
    if (!host.ok() || host->empty()) return error("HTTP URL host is required");
    if (has_non_ascii(*host)) {
        auto ascii = to_ascii_host(*host);
        if (!ascii.ok()) return Error{ascii.error()};
        if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_HOST, ascii->c_str(), 0); rc != CURLUE_OK)
            return error(url_error(rc));
        host = std::move(ascii);
    }

    std::string lowered = lower_ascii(*host);
    if (!is_allowed_host(lowered, allow)) return error("HTTP host is not allowed: " + lowered);

    // The fragment never goes on the wire.
    curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    auto url = get_part(handle.get(), CURLUPART_URL);
    if (!url.ok()) return error("Invalid HTTP URL: cannot serialise URL");
    return TargetUrl{*url, *scheme, lowered};
}

}  // namespace kova::http
