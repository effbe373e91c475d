#pragma once
// Screenshots through Flameshot, an outside program: finding an installed copy, downloading its
// package for the user to install, and running it in raw capture mode (PNG on standard output).
#include "framework/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kova::screenshot {

struct FlameshotStatus {
    bool installed = false;
    std::optional<std::string> command_path;
    std::vector<std::string> candidates;
};

Json to_json(const FlameshotStatus& status);

// Every place a copy may live, in the order they are examined: the PATH, then the usual
// installation folders of the distribution package, a local install, the snap and the Flatpak exports.
std::vector<std::string> flameshot_candidates();

FlameshotStatus detect_flameshot_installation();

// "gui", "--raw", and "--screen" with the trimmed screen when one is given and not blank.
std::vector<std::string> build_flameshot_args(const std::optional<std::string>& screen);

// Runs the tool and answers its PNG in standard base64. One capture at a time.
Result<std::string> capture_flameshot(const std::optional<std::string>& command_path,
                                      const std::optional<std::string>& screen);

// The release asset to download from a release listing (JSON text).
Result<std::string> choose_flameshot_asset(const std::string& listing);

// The saved file's name: what follows the last "/" of the URL, "flameshot.bin" when nothing does.
std::string flameshot_file_name(const std::string& url);

// Downloads the given URL, or the latest release's package, into Downloads/flameshot and answers
// the saved path. Nothing downloaded is ever run by the program.
Result<std::string> download_flameshot(const std::optional<std::string>& url);

}  // namespace kova::screenshot
