#pragma once
// Downloads a new version's installer into Downloads/KovaDesktop/update and hands it to the
// desktop: a Debian package goes to the system's package installer (the default application for
// it), which shows it and asks the user; an AppImage is saved executable and its folder shown.
// The program never runs an installer itself, never through a shell and never as root.
#include "framework/result.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kova::desktop_update {

struct UpdateInstallerResult {
    std::string path;
    std::string file_name;
    bool quit_after = false;  // the package installer took over; the program should end
};

Json to_json(const UpdateInstallerResult& result);

// Keeps ASCII letters, digits, "-", "." and "_", one "_" for every other character, then strips
// "." and then "_" from both ends; "KovaDesktop-installer" when nothing is left.
std::string sanitize_file_name(std::string_view name);

bool is_debian_package(std::string_view name);

// The saved file's name from the URL's last path segment (percent-decoded and sanitised), or
// "KovaDesktop-<version>.AppImage" when that has no "."; only .deb and .AppImage are accepted.
Result<std::string> choose_installer_name(std::string_view url, std::string_view version);

// Where the detached signature of an installer lives: ".sig" after the URL's path.
std::string signature_url(std::string_view url);

struct Settings {
    std::function<bool(std::string_view host)> host_allowed;
    std::string signing_key;       // base64 Ed25519 public key; empty: no signature required
    std::string authorities_file;  // certificate authorities to trust; empty: the system's
};

// The backend host allow-list and the signing key this program was built with.
Settings built_in_settings();

Result<UpdateInstallerResult> download_and_open_update_installer(const std::string& url, const std::string& version,
                                                                 const Settings& settings);

}  // namespace kova::desktop_update
