/*
 * Puts text or a decoded PNG on the clipboard. Both writers prepare their content on the calling
 * thread and pass a small setter to set_on_main_loop, which runs it where GTK may be used and then
 * asks for the content to be stored.
 */
#include "platform/clipboard.hpp"

#include "framework/main_call.hpp"
#include "platform/rgba_image.hpp"

#include <gtk/gtk.h>

namespace kova::platform::clipboard {
namespace {

Status set_on_main_loop(std::function<void(GtkClipboard*)> set) {
    return framework::call_on_main_loop([set = std::move(set)]() -> Status {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return error("no display to hold the clipboard");
        GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
        set(clipboard);
        // A null target list offers every format for storing; this has to be set before the store
        // call below.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        gtk_clipboard_store(clipboard);
        return ok_status();
    });
}

}  // namespace

Status write_text(const std::string& text) {
    return set_on_main_loop([text](GtkClipboard* clipboard) { gtk_clipboard_set_text(clipboard, text.c_str(), int(text.size())); });
}

Status write_png_image(std::string_view png) {
    auto size = png_dimensions(png);
    if (!size) return error("the image is not a PNG");
    auto [width, height] = *size;
    if (width == 0 || height == 0) return error("the image is empty");
    // Widened before multiplying: 65536 × 65536 is 2^32, which would wrap to 0 in 32 bits and pass
    // the limit.
    if (std::uint64_t(width) * height > kMaxImagePixels)
        return error("the image is too large: " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels, at most " + std::to_string(kMaxImagePixels));
    GError* failure = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &failure);
    bool written = loader != nullptr &&
                   gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &failure);
    // A loader is always closed; its error counts only when the data itself was accepted.
    bool closed = loader != nullptr && gdk_pixbuf_loader_close(loader, written ? &failure : nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf == nullptr) {
        std::string text = failure ? failure->message : "the image could not be decoded";
        if (failure) g_error_free(failure);
        if (loader) g_object_unref(loader);
        return error(text);
    }
    // The loader owns the pixbuf it returns, so a reference of our own must be taken before the
    // loader is released.
    g_object_ref(pixbuf);
    g_object_unref(loader);
    Status status = set_on_main_loop([pixbuf](GtkClipboard* clipboard) { gtk_clipboard_set_image(clipboard, pixbuf); });
    // Dropped only after the main loop call has returned, because the setter holds a bare pointer.
    g_object_unref(pixbuf);
    return status;
}

}  // namespace kova::platform::clipboard
