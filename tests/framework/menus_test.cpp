/*
 * Feeds JSON arguments to menus::parse_items and checks both outcomes: typed items in the order
 * given, or one exact error text. Each parsed entry is a variant that holds an editing action, a
 * separator, or a custom item with the page's own id and text.
 */
#include "framework/menus.hpp"

#include <gtest/gtest.h>

namespace {

using kova::Json;
namespace menus = kova::framework::menus;

TEST(Menus, ReadsEditingItemsSeparatorsAndThePagesOwnItems) {
    auto items = menus::parse_items(Json::parse(R"({"items": [
        {"item": "Cut"}, {"item": "Copy"}, {"item": "Paste"}, {"item": "SelectAll"}, {"item": "Separator"},
        {"id": "open_console", "text": "開啟 Console", "unknown": true}]})"));
    ASSERT_TRUE(items.ok()) << items.error();
    ASSERT_EQ(items->size(), 6u);
    // std::get throws when the entry holds another alternative, so a wrong kind fails the test as
    // surely as a wrong value.
    EXPECT_EQ(std::get<menus::Editing>((*items)[0]), menus::Editing::Cut);
    EXPECT_EQ(std::get<menus::Editing>((*items)[3]), menus::Editing::SelectAll);
    EXPECT_TRUE(std::holds_alternative<menus::Separator>((*items)[4]));
    const auto& custom = std::get<menus::Custom>((*items)[5]);
    EXPECT_EQ(custom.id, "open_console");
    EXPECT_EQ(custom.text, "開啟 Console");
}

TEST(Menus, RefusesItemListsItCannotBuild) {
    // Item names match by exact case, so "cut" is as unknown as "Undo". An empty or non-string id
    // gives the same text as a missing one.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "missing or invalid `items`"},
        {R"({"items": {}})", "missing or invalid `items`"},
        {R"({"items": ["Cut"]})", "a menu item must be an object"},
        {R"({"items": [{"item": "Undo"}]})", "unknown menu item Undo"},
        {R"({"items": [{"item": "cut"}]})", "unknown menu item cut"},
        {R"({"items": [{"id": "x"}]})", "a menu item needs `item`, or `id` and `text`"},
        {R"({"items": [{"id": "", "text": "t"}]})", "a menu item needs `item`, or `id` and `text`"},
        {R"({"items": [{"id": 3, "text": "t"}]})", "a menu item needs `item`, or `id` and `text`"},
    };
    for (const auto& [args, text] : cases) {
        auto items = menus::parse_items(Json::parse(args));
        ASSERT_FALSE(items.ok()) << args;
        EXPECT_EQ(items.error(), text) << args;
    }
}

TEST(Menus, AnEmptyListIsAnEmptyMenu) {
    auto items = menus::parse_items(Json::parse(R"({"items": []})"));
    ASSERT_TRUE(items.ok());
    EXPECT_TRUE(items->empty());
}

}  // namespace
