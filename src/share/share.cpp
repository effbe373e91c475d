/*
 * Joins title and text into one string and writes it to the clipboard, passing on that write's
 * status.
 */
#include "share/share.hpp"

#include "platform/clipboard.hpp"

namespace kova::share {

std::string shared_text(const std::string& title, const std::string& text) {
    return title.empty() ? text : title + "\n" + text;
}

Status share_text(const std::string& title, const std::string& text) {
    return platform::clipboard::write_text(shared_text(title, text));
}

}  // namespace kova::share
