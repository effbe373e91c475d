/*
 * Sorts the given text into an address, a path or a refusal, then hands the value the
 * classification answered, not the raw text, to the matching opener.
 */
#include "screenshot/open_path.hpp"

#include "framework/paths.hpp"
#include "platform/open_targets.hpp"
#include "platform/opener.hpp"

#include <vector>

namespace kova::screenshot {

Status open_path(const std::string& path) {
    using platform::open_targets::Kind;
    std::vector<std::filesystem::path> saved_into;
    // With no download folder known the list stays empty, so the classification is given no folder
    // to accept files from.
    if (auto downloads = framework::download_dir()) saved_into.push_back(*downloads);
    const auto target = platform::open_targets::classify(path, saved_into);
    Status opened = ok_status();
    switch (target.kind) {
        case Kind::Url: opened = platform::opener::open_url(target.value); break;
        case Kind::Path: opened = platform::opener::open_file(target.value); break;
        case Kind::Refused:
            return error("打开路径失败: only http, https, mailto and tel addresses and files in the download folder are opened");
    }
    if (!opened) return error("打开路径失败: " + opened.error());
    return opened;
}

}  // namespace kova::screenshot
