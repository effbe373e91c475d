// Reads and writes the autostart entry with GLib's key-file parser, so values are escaped the way
// session managers read them.
#include "platform/autostart.hpp"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace kova::platform::autostart {
namespace {

constexpr const char* kGroup = "Desktop Entry";

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Takes ownership of `failure`: the message is copied before the error is freed, so the caller
// must not touch the error again.
std::string take_error_text(GError* failure) {
    std::string text = failure ? failure->message : "unknown failure";
    if (failure) g_error_free(failure);
    return text;
}

// A relative or empty XDG_CONFIG_HOME is ignored, as the base directory rules ask, and HOME
// decides instead.
Result<std::filesystem::path> config_home() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') return std::filesystem::path(config);
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return error("HOME is not set");
    return std::filesystem::path(home) / ".config";
}

// A missing key takes its default, so an entry with neither key counts as on. Either key alone can
// switch it off, and a value GLib cannot parse as a boolean reads as false.
bool switched_off(GKeyFile* file) {
    auto flag = [&](const char* key, bool when_absent) {
        if (!g_key_file_has_key(file, kGroup, key, nullptr)) return when_absent;
        return bool(g_key_file_get_boolean(file, kGroup, key, nullptr));
    };
    return flag("Hidden", false) || !flag("X-GNOME-Autostart-enabled", true);
}

}  // namespace

Result<std::filesystem::path> entry_path(const std::string& identifier) {
    auto base = config_home();
    if (!base) return base;
    return *base / "autostart" / (identifier + ".desktop");
}

Result<bool> is_enabled(const std::string& identifier) {
    auto path = entry_path(identifier);
    if (!path) return Error{path.error()};
    std::error_code ec;
    // No file is an ordinary "off", not an error. The `ec` overload also keeps exists() from
    // throwing.
    if (!std::filesystem::exists(*path, ec)) return false;
    KeyFile file(g_key_file_new());
    GError* err = nullptr;
    if (!g_key_file_load_from_file(file.get(), path->c_str(), G_KEY_FILE_NONE, &err))
        return error("cannot read " + path->string() + ": " + take_error_text(err));
    return !switched_off(file.get());
}

// For example /opt/a$b/5% becomes "/opt/a\$b/5%%". Only the quoting layer is done here: the
// key-file writer doubles each backslash itself when `enable` stores the value.
std::string exec_line(const std::filesystem::path& executable) {
    std::string quoted = "\"";
    for (char c : executable.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

Status enable(const Entry& entry) {
    auto path = entry_path(entry.identifier);
    if (!path) return Error{path.error()};
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return error("cannot create " + path->parent_path().string() + ": " + ec.message());
    // Starts from an empty key file rather than the one on disk, so a Hidden line left in an older
    // entry disappears and the entry is on again.
    KeyFile file(g_key_file_new());
    g_key_file_set_string(file.get(), kGroup, "Type", "Application");
    g_key_file_set_string(file.get(), kGroup, "Name", entry.name.c_str());
    g_key_file_set_string(file.get(), kGroup, "Exec", exec_line(entry.executable).c_str());
    g_key_file_set_boolean(file.get(), kGroup, "Terminal", FALSE);
    g_key_file_set_boolean(file.get(), kGroup, "X-GNOME-Autostart-enabled", TRUE);
    GError* err = nullptr;
    if (!g_key_file_save_to_file(file.get(), path->c_str(), &err))
        return error("cannot write " + path->string() + ": " + take_error_text(err));
    return ok_status();
}

Status disable(const std::string& identifier) {
    auto path = entry_path(identifier);
    if (!path) return Error{path.error()};
    std::error_code ec;
    // remove() reports a missing file through its return value and leaves `ec` clear, so disabling
    // twice succeeds.
    std::filesystem::remove(*path, ec);
    if (ec) return error("cannot remove " + path->string() + ": " + ec.message());
    return ok_status();
}

Result<std::filesystem::path> current_executable() {
    std::error_code ec;
    // The kernel keeps this link, so the answer depends neither on argv[0] nor on the working
    // directory.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return error("cannot find the running program: " + ec.message());
    return path;
}

}  // namespace kova::platform::autostart
