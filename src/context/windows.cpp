#include "context/definitions.hpp"

namespace kova::context {

std::vector<framework::WindowDefinition> window_definitions() {
    framework::WindowDefinition main;
    main.label = "main";
    main.page = "index.html";
    main.title = "KovaDesktop";
    main.width = 1280;
    main.height = 800;
    main.min_width = 892;
    main.min_height = 800;
    main.devtools = true;
    main.autoplay = true;
    main.child_webviews = true;
    main.microphone = true;

    framework::WindowDefinition widget;
    widget.label = "widget";
    widget.page = "float.html";
    widget.title = "KovaDesktop Float";
    widget.width = 80;
    widget.height = 80;
    widget.x = 0;
    widget.y = 300;
    widget.resizable = false;
    widget.decorations = false;
    widget.transparent = true;
    widget.always_on_top = true;
    widget.skip_taskbar = true;
    // The widget lives as long as the program: it holds the unread count and brings the main window back.
    widget.closable = false;
    return {main, widget};
}

}  // namespace kova::context
