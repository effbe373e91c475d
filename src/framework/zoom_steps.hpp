#pragma once
// The zoom levels a page steps through with the zoom keys: Ctrl+plus one step up, Ctrl+minus one step
// down, Ctrl+0 back to the page's own size. Pure functions, no GTK.

namespace kova::framework::zoom_steps {

enum class Key { in, out, reset };

// The level after pressing `key` at `level`: the next step up or down (past the last step it stays
// there), or 1 for reset. A level between steps goes to the nearest step in the key's direction.
double next(double level, Key key);

}  // namespace kova::framework::zoom_steps
