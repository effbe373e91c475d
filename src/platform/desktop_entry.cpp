/*
 * Installs the desktop entry with its scaled icons, checks whether that is already done, and sets
 * the icon of the program's windows. A Spec describes the program; entry_text turns it into the
 * exact bytes that `install` writes and that both `install` and `served_by` compare with the file
 * on disk. The icon's checksum is part of that text, so a new picture makes the entry outdated
 * just as a new path does.
 */
#include "platform/desktop_entry.hpp"

#include "framework/executors.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <array>
#include <memory>

namespace kova::platform::desktop_entry {
namespace {

// `install` and `served_by` require a file for each of these sizes, so adding one makes existing
// installations count as incomplete and be written again.
constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr std::array kWindowIconSizes = {16, 32, 48, 64, 128, 256};

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;
struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};

// Null when any step fails. The loader is closed even after a failed write, and the pixbuf gets
// its own reference because the loader that owns it is released on return.
Pixbuf load(std::span<const std::uint8_t> png) {
    std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    return Pixbuf(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

Pixbuf scaled(GdkPixbuf* source, int size) {
    return Pixbuf(gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER));
}

// Quoted as the desktop entry format wants an Exec argument: in double quotes, with ", `, $ and
// \ escaped; then every \ doubled again, because the value itself is an escaped string.
std::string exec_argument(const std::string& path) {
    // Two passes: a $ becomes \$ and then \\$, while a single backslash becomes two and then four.
    // Merging the passes would lose the second escaping of the backslashes added by the first.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// The first 16 hex digits of the SHA-256 of the PNG bytes, enough to notice a changed icon. The
// bytes are hashed, not the pixels, so a re-encoded but identical picture also counts as new.
std::string icon_stamp(std::span<const std::uint8_t> png) {
    std::unique_ptr<gchar, GFree> sum(g_compute_checksum_for_data(G_CHECKSUM_SHA256, png.data(), png.size()));
    return std::string(sum.get()).substr(0, 16);
}

std::filesystem::path icon_path(const std::filesystem::path& data_home, int size, const std::string& id) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    return data_home / "icons" / "hicolor" / dir / "apps" / (id + ".png");
}

// A failure to create the folder is not reported by itself; the write that follows then fails and
// supplies the message.
Status write_whole(const std::filesystem::path& file, const gchar* data, gsize size) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    GError* failure = nullptr;
    if (g_file_set_contents(file.c_str(), data, static_cast<gssize>(size), &failure)) return ok_status();
    std::string text = failure ? failure->message : "cannot write " + file.string();
    g_clear_error(&failure);
    return error(text);
}

// A missing or unreadable file counts as different, which leads `install` to write it.
bool same_text(const std::filesystem::path& file, const std::string& text) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return false;
    std::unique_ptr<gchar, GFree> owned(contents);
    return std::string_view(contents, length) == text;
}

}  // namespace

// The result is compared byte for byte with installed files, so it must depend on nothing but its
// arguments. Any change to a line here makes entries already on disk outdated.
std::string entry_text(const Spec& spec, const std::string& stamp) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=" + spec.name + "\n"
           "Exec=" + exec_argument(spec.exec.string()) + "\n"
           "Icon=" + spec.id + "\n"
           "Terminal=false\n"
           "Categories=Network;InstantMessaging;\n"
           "StartupNotify=true\n"
           "StartupWMClass=" + spec.wm_class + "\n"
           "X-Kova-Icon-Stamp=" + stamp + "\n";
}

// An unreadable link gives an empty `exec`, which `install` refuses and `served_by` answers with
// false. The Spec only views the icon's bytes, so they must outlive it.
Spec program_spec(std::string id, std::string name, std::span<const std::uint8_t> icon_png) {
    std::error_code failed;
    auto exec = std::filesystem::read_symlink("/proc/self/exe", failed);
    const char* prgname = g_get_prgname();
    return Spec{std::move(id), std::move(name), failed ? std::filesystem::path() : exec, icon_png,
                prgname ? prgname : ""};
}

std::vector<std::filesystem::path> system_data_dirs() {
    std::vector<std::filesystem::path> dirs;
    // The array belongs to GLib and ends with a null pointer; it is not freed here.
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) dirs.emplace_back(*dir);
    return dirs;
}

// The entry and all its icons must be in the same data folder; an entry in one and icons in
// another do not count. Since the text holds the program's path, a package that installed another
// executable does not match either.
bool served_by(const Spec& spec, const std::vector<std::filesystem::path>& data_dirs) {
    if (spec.exec.empty()) return false;
    const std::string text = entry_text(spec, icon_stamp(spec.icon_png));
    for (const auto& dir : data_dirs) {
        if (!same_text(dir / "applications" / (spec.id + ".desktop"), text)) continue;
        bool icons_present = true;
        for (int size : kIconSizes) icons_present = icons_present && std::filesystem::exists(icon_path(dir, size, spec.id));
        if (icons_present) return true;
    }
    return false;
}

Result<bool> install(const Spec& spec, const std::filesystem::path& data_home) {
    if (spec.exec.empty()) return error("the program's own path is unknown");
    const auto entry = data_home / "applications" / (spec.id + ".desktop");
    const std::string text = entry_text(spec, icon_stamp(spec.icon_png));
    bool icons_present = true;
    for (int size : kIconSizes) icons_present = icons_present && std::filesystem::exists(icon_path(data_home, size, spec.id));
    // Leaves before the PNG is decoded, so a repeated call costs one checksum and a few file
    // lookups.
    if (icons_present && same_text(entry, text)) return false;

    Pixbuf source = load(spec.icon_png);
    if (!source) return error("the program's icon is not a PNG");
    for (int size : kIconSizes) {
        Pixbuf icon = scaled(source.get(), size);
        gchar* png = nullptr;
        gsize length = 0;
        GError* failure = nullptr;
        if (!icon || !gdk_pixbuf_save_to_buffer(icon.get(), &png, &length, "png", &failure, nullptr)) {
            std::string why = failure ? failure->message : "cannot scale the icon";
            g_clear_error(&failure);
            return error(why);
        }
        std::unique_ptr<gchar, GFree> owned(png);
        // Stopping here leaves the entry unwritten. Either an icon is still missing or the old
        // entry keeps its old stamp, so the next call starts over.
        if (auto written = write_whole(icon_path(data_home, size, spec.id), png, length); !written)
            return error(written.error());
    }
    // The entry last: it names the icons, and its stamp says they are current.
    if (auto written = write_whole(entry, text.data(), text.size()); !written) return error(written.error());
    return true;
}

Status set_window_icon(std::span<const std::uint8_t> icon_png) {
    Pixbuf source = load(icon_png);
    if (!source) return error("the program's icon is not a PNG");
    GList* icons = nullptr;
    // release() passes each picture's reference to the list, which the callback below frees.
    for (int size : kWindowIconSizes) icons = g_list_append(icons, scaled(source.get(), size).release());
    framework::on_main_loop([icons] {
        // GTK takes its own references to the pictures, so the list can be freed right after. The
        // callback reports nothing back: the returned status covers only the decoding.
        gtk_window_set_default_icon_list(icons);
        g_list_free_full(icons, g_object_unref);
    });
    return ok_status();
}

}  // namespace kova::platform::desktop_entry
