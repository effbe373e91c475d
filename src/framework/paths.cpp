/*
 * Works out folder paths from the environment and the user-dirs file, reading both afresh at each
 * call. The log folder builds on the data folder, so a failure there passes through. No folder is
 * created or checked for existence.
 */
#include "framework/paths.hpp"

#include "context/context.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

namespace kova::framework {
namespace {

Result<std::filesystem::path> home_dir() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return error("HOME is not set");
    return std::filesystem::path(home);
}

// Reads XDG_DOWNLOAD_DIR="$HOME/..." from the user-dirs file, as xdg-user-dirs writes it.
std::optional<std::filesystem::path> user_dirs_download(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path file = (config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    while (std::getline(in, line)) {
        // The prefix test comes first, so back() is never called on an empty line.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        // For XDG_DOWNLOAD_DIR="$HOME/Dl" the line has 27 characters and the key 18, leaving the 8
        // of $HOME/Dl; with HOME=/home/u that becomes /home/u/Dl.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    }
    return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> app_data_dir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative XDG_DATA_HOME counts as unset. HOME is needed only for the fallback, so an
    // absolute value works without it.
    if (data != nullptr && *data == '/') {
        base = data;
    } else {
        auto home = home_dir();
        if (!home) return Error{home.error()};
        base = *home / ".local" / "share";
    }
    return base / context::package().identifier;
}

Result<std::filesystem::path> app_log_dir() {
    auto data = app_data_dir();
    if (!data) return data;
    return *data / "logs";
}

Result<std::filesystem::path> download_dir() {
    auto home = home_dir();
    if (!home) return home;
    if (auto dir = user_dirs_download(*home)) return *dir;
    return *home / "Downloads";
}

}  // namespace kova::framework
