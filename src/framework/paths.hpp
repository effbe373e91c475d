#pragma once
// The application's own folders, resolved the XDG way and named after the application identifier.
#include "framework/result.hpp"

#include <filesystem>

namespace kova::framework {

// $XDG_DATA_HOME/<identifier> (fallback ~/.local/share/<identifier>): the databases.
Result<std::filesystem::path> app_data_dir();
// <data dir>/logs: the log files.
Result<std::filesystem::path> app_log_dir();
// The user's download folder: XDG_DOWNLOAD_DIR from user-dirs.dirs, else ~/Downloads.
Result<std::filesystem::path> download_dir();

}  // namespace kova::framework
