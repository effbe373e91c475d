/*
 * Maps a request path to a packed asset, names its content type and unpacks it. Lookups return
 * pointers into the caller's table, so they are valid only as long as its entries are. Nothing
 * unpacked is kept.
 */
#include "framework/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace kova::framework::assets {
namespace {

constexpr std::string_view kMainPage = "/index.html";

}  // namespace

const PackedAsset* find(Table table, std::string_view path) {
    // The binary search relies on the table being sorted by path in byte order; an unsorted table
    // would make existing entries seem missing.
    auto it = std::lower_bound(table.begin(), table.end(), path,
                               [](const PackedAsset& a, std::string_view key) { return a.path < key; });
    return it != table.end() && it->path == path ? &*it : nullptr;
}

const PackedAsset* resolve(Table table, std::string_view request_path) {
    if (request_path.empty() || request_path == "/") request_path = kMainPage;
    if (const PackedAsset* exact = find(table, request_path)) return exact;
    // The candidates are built in a fixed buffer so a lookup costs no allocation.
    std::array<char, 512> buffer;
    auto with_suffix = [&](std::string_view base, std::string_view suffix) -> const PackedAsset* {
        // A candidate longer than the buffer counts as not found: a 508-byte path plus ".html"
        // needs 513 bytes, so resolving moves on.
        if (base.size() + suffix.size() > buffer.size()) return nullptr;
        std::copy(base.begin(), base.end(), buffer.begin());
        std::copy(suffix.begin(), suffix.end(), buffer.begin() + base.size());
        return find(table, std::string_view(buffer.data(), base.size() + suffix.size()));
    };
    if (const PackedAsset* page = with_suffix(request_path, ".html")) return page;
    // Trailing slashes go first, so "/docs/" and "/docs" both try "/docs/index.html".
    std::string_view dir = request_path;
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    if (const PackedAsset* index = with_suffix(dir, "/index.html")) return index;
    // Unknown paths get the main page; the result is null only when the table lacks that as well.
    return find(table, kMainPage);
}

std::string_view mime_type(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},         {".js", "text/javascript"}, {".css", "text/css"},
        {".svg", "image/svg+xml"},      {".png", "image/png"},      {".mp3", "audio/mpeg"},
        {".wasm", "application/wasm"},
    };
    // The comparison is case-sensitive, and the length test keeps the subtraction from wrapping on
    // short paths.
    for (const auto& [ext, type] : kTypes)
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
    return "application/octet-stream";
}

Result<std::string> decompress(const PackedAsset& asset) {
    std::string out(asset.size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written, so both a stream that
    // is too long and one that is too short are reported as damaged.
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(asset.brotli.size(), reinterpret_cast<const uint8_t*>(asset.brotli.data()),
                                          &size, reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size)
        return error("packed asset " + std::string(asset.path) + " is damaged");
    return out;
}

}  // namespace kova::framework::assets
