#pragma once
// Which page listens to which event name. The pages register through the framework's event
// commands; a page that loads again starts with no listeners. Main loop only.
#include <cstdint>
#include <string>
#include <string_view>

namespace kova::framework::page_events {

void listen(std::string_view label, std::string_view event, std::int64_t handler);
void unlisten(std::string_view label, std::string_view event, std::int64_t handler);
void forget_window(std::string_view label);
bool listening(std::string_view label, std::string_view event);

}  // namespace kova::framework::page_events
