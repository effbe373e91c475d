/*
 * Starts xdg-open for URLs the platform's allow-list accepts. Requests from pages come through
 * hand_over, which adds its own limits before calling open.
 */
#include "framework/external_links.hpp"

#include "framework/rate_budget.hpp"
#include "platform/open_targets.hpp"

#include <glib.h>

#include <string>

namespace kova::framework::external_links {

bool allowed(std::string_view url) { return platform::open_targets::allowed_url(url); }

Status open(std::string_view url) {
    if (!allowed(url)) return error("refused to open " + std::string(url));
    std::string target(url);
    // An argument array with no shell, so characters in the URL are not interpreted as commands.
    // Success below means only that the process started.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), target.data(), nullptr};
    GError* failure = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &failure)) {
        std::string text = failure->message;
        g_error_free(failure);
        return error("cannot open " + target + ": " + text);
    }
    return ok_status();
}

void hand_over(std::string_view url, bool user_gesture) {
    static RateBudget budget{3, std::chrono::seconds(1)};  // main loop only
    if (!user_gesture || !allowed(url)) return;
    // Taken last, so requests without a gesture or with a refused URL use up none of the budget.
    if (!budget.take(RateBudget::Clock::now())) return;
    (void)open(url);
}

}  // namespace kova::framework::external_links
