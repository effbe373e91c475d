#pragma once
// Context menus the pages build and pop up in their own window: the editing items the platform
// provides, separators, and items of the page's own that report their id back to the page as the
// event "kova://menu". Main loop only.
#include "framework/result.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kova::framework::menus {

enum class Editing { Cut, Copy, Paste, SelectAll };
struct Separator {};
struct Custom {
    std::string id;
    std::string text;
};
using Item = std::variant<Editing, Separator, Custom>;

// The event a page receives when one of its own items is chosen: {"menu": id, "id": item id}.
inline constexpr const char* kMenuEvent = "kova://menu";

// Reads {"items": [{"item": "Cut" | "Copy" | "Paste" | "SelectAll" | "Separator"} | {"id", "text"}]}.
Result<std::vector<Item>> parse_items(const Json& args);

// Builds a menu for the page of `owner`; answers its id.
std::int64_t create(const std::vector<Item>& items, const std::string& owner);

// Shows the menu at a point of the window's page (CSS pixels from its top left corner).
Status popup(std::int64_t menu, int x, int y, const std::string& window);

// The page of the window is gone (a new page was committed): its menus go with it.
void forget_window(const std::string& window);

}  // namespace kova::framework::menus
