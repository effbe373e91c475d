#include "platform/file_dialog.hpp"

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

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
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
    (*done)(std::move(paths));
    delete done;
    g_object_unref(dialog);
}

}  // namespace

void open(GtkWindow* parent, const Options& options, Done done) {
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), parent, action, nullptr, nullptr);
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
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kova::platform::file_dialog
