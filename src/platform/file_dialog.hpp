#pragma once
// The desktop's file-open dialog (GTK's file chooser, titled by the caller, no larger than its window).
// Main loop only.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace kova::platform::file_dialog {

struct Filter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot; "*" for every file
};

struct Options {
    std::string title;
    bool multiple = false;
    bool directory = false;
    std::vector<Filter> filters;
    std::string default_path;  // a folder to start in, or a file to preselect
};

// Shows the dialog for `parent` and returns at once; `done` gets the chosen paths later (empty
// when the user cancelled).
void open(GtkWindow* parent, const Options& options, std::function<void(std::vector<std::string>)> done);

}  // namespace kova::platform::file_dialog
