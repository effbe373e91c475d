/*
 * Builds throwaway device directories and checks that gpu_available says yes for an entry such as
 * renderD128, but not for card0, a name that merely contains the pattern, or a missing directory.
 */
#include "framework/render_policy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kova::framework::render_policy::gpu_available;

TEST(RenderPolicy, CountsOnlyARenderNodeAsAGpu) {
    // The process id keeps test processes that run side by side out of each other's directories.
    const fs::path root = fs::temp_directory_path() / ("kova-dri-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        bool gpu;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"display-only", {"card0", "by-path"}, false},
        {"render-node", {"card0", "renderD128"}, true},
        {"lookalike", {"xrenderD128"}, false},
    };
    for (const auto& c : cases) {
        fs::path dri = root / c.name;
        fs::create_directories(dri);
        for (const char* entry : c.entries) std::ofstream(dri / entry).put('\0');
        EXPECT_EQ(gpu_available(dri), c.gpu) << c.name;
    }
    EXPECT_FALSE(gpu_available(root / "missing"));
    fs::remove_all(root);
}

}  // namespace
