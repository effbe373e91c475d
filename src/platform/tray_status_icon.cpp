// The tray as a GtkStatusIcon (XEmbed system tray), for desktops without a StatusNotifierWatcher.
// GTK is touched only on the main loop; updates read the newest state when they run there.
#include "framework/executors.hpp"
#include "platform/tray_presenter.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace kova::platform::tray::detail {
namespace {

// GtkStatusIcon is deprecated in GTK 3; the warnings are silenced from here to the matching end
// macro.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
    // g_bytes_new copies the pixels, so the pixbuf does not depend on the image staying alive.
    GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                  static_cast<int>(image.height), static_cast<int>(image.width) * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

// Builds its menu once, from the state at construction, and later changes only labels, texts and
// the icon. The updates handed to the main loop capture `this`, so the object must still exist
// when they run.
class StatusIcon final : public Presenter {
public:
    StatusIcon() : icon_(gtk_status_icon_new()), menu_(gtk_menu_new()) {
        // A new menu is floating; sinking that reference makes this object its owner.
        g_object_ref_sink(menu_);
        std::lock_guard lock(state().mutex);
        for (const MenuItem& item : state().spec.menu) {
            GtkWidget* widget = item.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.text.c_str());
            gtk_widget_set_sensitive(widget, item.enabled);
            // Each item gets its own heap copy of the id, which the closure deletes when the
            // handler is disconnected. It stays valid for as long as on_item can be called.
            if (!item.separator)
                g_signal_connect_data(widget, "activate", G_CALLBACK(on_item), new std::string(item.id),
                                      [](gpointer id, GClosure*) { delete static_cast<std::string*>(id); }, GConnectFlags(0));
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
            // Separators are stored too, so that positions match the menu of the state: after
            // item, separator, item, index 2 is the second item.
            items_.push_back(widget);
        }
        gtk_widget_show_all(menu_);
        gtk_status_icon_set_tooltip_text(icon_, state().spec.tooltip.c_str());
        gtk_status_icon_set_title(icon_, state().spec.tooltip.c_str());
        if (state().spec.icon) set_pixbuf(*state().spec.icon);
        g_signal_connect(icon_, "activate", G_CALLBACK(on_activate), nullptr);
        g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), menu_);
        gtk_status_icon_set_visible(icon_, TRUE);
    }

    void tooltip_changed() override {
        framework::on_main_loop([this] {
            std::lock_guard lock(state().mutex);
            gtk_status_icon_set_tooltip_text(icon_, state().spec.tooltip.c_str());
        });
    }
    void icon_changed() override {
        framework::on_main_loop([this] {
            std::shared_ptr<const RgbaImage> image;
            {
                std::lock_guard lock(state().mutex);
                image = state().spec.icon;
            }
            // Converted after the lock is released. Without an image the icon shown so far stays.
            if (image) set_pixbuf(*image);
        });
    }
    // A status icon has no text beside it; the title is its accessible name.
    void title_changed() override {
        framework::on_main_loop([this] {
            std::lock_guard lock(state().mutex);
            // An empty title falls back to the tooltip, the same text the constructor starts with.
            const std::string& title = state().title.empty() ? state().spec.tooltip : state().title;
            gtk_status_icon_set_title(icon_, title.c_str());
        });
    }
    void item_changed(std::size_t index) override {
        framework::on_main_loop([this, index] {
            std::lock_guard lock(state().mutex);
            gtk_menu_item_set_label(GTK_MENU_ITEM(items_.at(index)), state().spec.menu.at(index).text.c_str());
        });
    }

    void retire() override {
        // Only hides the icon; the widgets remain, so updates still waiting in the main loop find
        // them.
        framework::on_main_loop([this] { gtk_status_icon_set_visible(icon_, FALSE); });
    }

private:
    void set_pixbuf(const RgbaImage& image) {
        GdkPixbuf* pixbuf = pixbuf_of(image);
        gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
        // The status icon keeps its own reference to the pixbuf, so the local one is dropped.
        g_object_unref(pixbuf);
    }

    static void on_activate(GtkStatusIcon*, gpointer) { activate(); }
    static void on_item(GtkMenuItem*, gpointer id) { activate_item(*static_cast<std::string*>(id)); }
    // With a null event GTK takes the one being handled, the click that asked for the menu.
    static void on_popup(GtkStatusIcon*, guint, guint, gpointer menu) { gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr); }

    GtkStatusIcon* icon_;
    GtkWidget* menu_;
    std::vector<GtkWidget*> items_;
};

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

std::unique_ptr<Presenter> start_status_icon() { return std::make_unique<StatusIcon>(); }

}  // namespace kova::platform::tray::detail
