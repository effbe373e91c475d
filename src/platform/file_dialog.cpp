#include "platform/file_dialog.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kova::platform::file_dialog {
namespace {

using Done = std::function<void(std::vector<std::string>)>;

// "*.[jJ][pP][gG]": extensions match whatever their case on disk. Only letters and digits go
// into a pattern; anything else in an extension drops it.
std::string pattern_for(const std::string& extension) {
    if (extension == "*") return "*";
    if (extension.empty()) return {};
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c))
            pattern += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
        else if (std::isdigit(c))
            pattern += char(c);
        else
            return {};
    }
    return pattern;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* done = static_cast<Done*>(data);
    std::vector<std::string> paths;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* item = files; item != nullptr; item = item->next) {
            paths.emplace_back(static_cast<char*>(item->data));
            g_free(item->data);
        }
        g_slist_free(files);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*done)(std::move(paths));
    delete done;
}

// The chooser sizes itself from a remembered size as it is shown, a large one on first use: on a
// small screen its Open and Cancel buttons fall off the bottom. Once shown it is brought back to no
// larger than the window it belongs to.
void fit_to(GtkWindow* dialog, GtkWindow* parent) {
    if (parent == nullptr) return;
    gint width = 0;
    gint height = 0;
    gtk_window_get_size(parent, &width, &height);
    if (width <= 0 || height <= 0) return;
    gint own_width = 0;
    gint own_height = 0;
    gtk_window_get_size(dialog, &own_width, &own_height);
    gtk_window_resize(dialog, std::min(own_width, std::max(width - 40, 1)), std::min(own_height, std::max(height - 40, 1)));
}

}  // namespace

void open(GtkWindow* parent, const Options& options, Done done) {
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // GTK's own texts for the two buttons, in the desktop's language.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        options.title.empty() ? nullptr : options.title.c_str(), parent, action, g_dgettext("gtk30", "_Cancel"),
        GTK_RESPONSE_CANCEL, g_dgettext("gtk30", options.directory ? "_Select" : "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& filter : options.filters) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, filter.name.c_str());
        bool any = false;
        for (const auto& extension : filter.extensions) {
            std::string pattern = pattern_for(extension);
            if (pattern.empty()) continue;
            gtk_file_filter_add_pattern(f, pattern.c_str());
            any = true;
        }
        if (any) {
            gtk_file_chooser_add_filter(chooser, f);
        } else {
            g_object_ref_sink(f);
            g_object_unref(f);
        }
    }
    if (!options.default_path.empty()) {
        std::error_code failure;
        if (std::filesystem::is_directory(options.default_path, failure))
            gtk_file_chooser_set_current_folder(chooser, options.default_path.c_str());
        else if (std::filesystem::exists(options.default_path, failure))
            gtk_file_chooser_set_filename(chooser, options.default_path.c_str());
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
    gtk_widget_show(dialog);
    fit_to(GTK_WINDOW(dialog), parent);
}

}  // namespace kova::platform::file_dialog
