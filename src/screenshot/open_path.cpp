#include "screenshot/open_path.hpp"

#include "platform/open_targets.hpp"
#include "platform/opener.hpp"

namespace kova::screenshot {

Status open_path(const std::string& path) {
    using platform::open_targets::Kind;
    Status opened = ok_status();
    switch (platform::open_targets::classify(path)) {
        case Kind::Url: opened = platform::opener::open_url(path); break;
        case Kind::Path: opened = platform::opener::open_file(path); break;
        case Kind::Refused:
            return error("打开路径失败: only http, https, mailto and tel addresses and existing absolute paths are opened");
    }
    if (!opened) return error("打开路径失败: " + opened.error());
    return opened;
}

}  // namespace kova::screenshot
