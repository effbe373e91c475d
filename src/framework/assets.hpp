#pragma once
// Packed web assets: a read-only table of Brotli streams keyed by absolute URL path, sorted by
// key, looked up without allocation and decompressed per request.
#include "framework/result.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kova::framework::assets {

struct PackedAsset {
    std::string_view path;    // "/index.html", "/assets/index-1a2b3c4d.js"
    std::string_view brotli;  // the file as one Brotli stream
    std::size_t size;         // bytes once decompressed
};

using Table = std::span<const PackedAsset>;

// Exact lookup.
const PackedAsset* find(Table table, std::string_view path);

// The asset that answers a request path: the exact path (the origin's root stands for
// /index.html), then path + ".html", then path + "/index.html", then /index.html.
const PackedAsset* resolve(Table table, std::string_view request_path);

// The content type that goes with the path's extension.
std::string_view mime_type(std::string_view path);

Result<std::string> decompress(const PackedAsset& asset);

}  // namespace kova::framework::assets
