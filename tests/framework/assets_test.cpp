/*
 * Checks the lookup, media types and unpacking of the packed web files. The lookup and damage
 * tests use small hand-made entries, while the last test walks the web-dist folder of the build
 * tree and compares each regular file with what find and decompress give for its key. That test
 * therefore needs the web build to be there, and to be the one the table was made from.
 */
#include "context/assets.hpp"
#include "framework/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kova::framework::assets::PackedAsset;
namespace assets = kova::framework::assets;

// Lookup does not look at the streams, so the fixture keeps them empty.
const std::vector<PackedAsset> kFixture = {
    {"/assets/index-1a2b3c4d.js", {}, 0}, {"/float.html", {}, 0}, {"/index.html", {}, 0},
    {"/nubo/customer-card.html", {}, 0},  {"/nubo/index.html", {}, 0},
};

// A requested path and the path of the table entry that must answer it.
struct LookupCase {
    std::string request;
    std::string served;
};

class AssetLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, ServesTheExpectedEntry) {
    const PackedAsset* found = assets::resolve(kFixture, GetParam().request);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, GetParam().served);
}

// Besides exact paths, the cases cover a missing ".html" ("/float" gives "/float.html"), a folder
// with or without its slash ("/nubo" gives "/nubo/index.html") and, for the rest, "/index.html",
// so that page routes such as "/chat/room/42" load the app. Case matters: "/Float" does not match
// "/float.html" and falls back too.
INSTANTIATE_TEST_SUITE_P(Fallbacks, AssetLookup,
                         testing::Values(LookupCase{"/", "/index.html"}, LookupCase{"", "/index.html"},
                                         LookupCase{"/index.html", "/index.html"},
                                         LookupCase{"/float", "/float.html"},
                                         LookupCase{"/float.html", "/float.html"},
                                         LookupCase{"/assets/index-1a2b3c4d.js", "/assets/index-1a2b3c4d.js"},
                                         LookupCase{"/nubo/customer-card", "/nubo/customer-card.html"},
                                         LookupCase{"/nubo", "/nubo/index.html"},
                                         LookupCase{"/nubo/", "/nubo/index.html"},
                                         LookupCase{"/Float", "/index.html"},
                                         LookupCase{"/assets/missing-00000000.js", "/index.html"},
                                         LookupCase{"/chat/room/42", "/index.html"},
                                         LookupCase{"/" + std::string(600, 'a'), "/index.html"}));

// With no entries even the last fallback is missing, so resolve can return null and its callers
// have to check.
TEST(AssetLookup, NothingAnswersFromAnEmptyTable) {
    EXPECT_EQ(assets::resolve({}, "/index.html"), nullptr);
}

TEST(AssetMime, FollowsTheExtension) {
    // The last pair has an extension without a type of its own and gets the general binary type.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},         {"/assets/a-1.js", "text/javascript"},
        {"/assets/a-1.css", "text/css"},      {"/assets/logo-1.svg", "image/svg+xml"},
        {"/favicon.png", "image/png"},        {"/assets/01_s-1.mp3", "audio/mpeg"},
        {"/assets/sql-wasm-1.wasm", "application/wasm"}, {"/data.bin", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(assets::mime_type(path), type) << path;
}

TEST(AssetDecompress, ReportsADamagedStream) {
    // Plain text stands where the compressed stream belongs; the failure must come back as an
    // error naming the path.
    PackedAsset damaged{"/index.html", "not brotli at all", 10};
    auto bytes = assets::decompress(damaged);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(), "packed asset /index.html is damaged");
}

// The packed table holds every file of the web build, and serves each one byte for byte.
TEST(PackedAssets, ServeEveryBuiltFileByteForByte) {
    const std::filesystem::path root = std::filesystem::path(KOVA_BINARY_DIR) / "web-dist";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    auto table = kova::context::packed_assets();
    std::size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        ++files;
        // Keys start with a slash and use forward slashes: web-dist/assets/a.js is looked up as
        // "/assets/a.js".
        std::string key = "/" + std::filesystem::relative(item.path(), root).generic_string();
        // find and not resolve: resolve would answer a missing file with /index.html and blur the
        // failure.
        const PackedAsset* asset = assets::find(table, key);
        ASSERT_NE(asset, nullptr) << key;
        std::ifstream in(item.path(), std::ios::binary);
        std::string built{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto served = assets::decompress(*asset);
        ASSERT_TRUE(served.ok()) << key;
        EXPECT_EQ(*served, built) << key;
    }
    // Each built file was found above, so equal counts mean that the table has no extra entries.
    EXPECT_EQ(table.size(), files);
    EXPECT_NE(assets::find(table, "/index.html"), nullptr);
    EXPECT_NE(assets::find(table, "/float.html"), nullptr);
}

}  // namespace
