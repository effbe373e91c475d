#pragma once
// How one window of the application looks and behaves when it is created. Sizes are logical pixels.
#include <optional>
#include <string>

namespace kova::framework {

struct WindowDefinition {
    std::string label;
    std::string page;  // application-relative URL, e.g. "index.html"
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<int> min_width;
    std::optional<int> min_height;
    std::optional<int> x;  // unset: the window manager places the window
    std::optional<int> y;
    bool resizable = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool visible = true;
    // Whether a close request (its close button, the window manager, Ctrl+W) may close it at all.
    bool closable = true;
    bool focus = true;
    bool devtools = false;
    // Media may start playing without a user gesture (message sounds of a page that is not clicked).
    bool autoplay = false;
    // The page may record from the microphone (sound only, on the application origin).
    bool microphone = false;
    // Web views of other sites may be laid over its page (child webviews).
    bool child_webviews = false;
};

}  // namespace kova::framework
