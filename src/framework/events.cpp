/*
 * Keeps a table of which handler ids listen to which event in each window, and runs a delivery
 * script in the pages that table picks out. An emit turns its payload into text on the calling
 * thread, then a main-loop job chooses the views and calls into them. Listening calls change the
 * same unlocked table, so they belong on the main loop too. Delivery to a given view skips both
 * the table and the job.
 */
#include "framework/events.hpp"

#include "framework/executors.hpp"
#include "framework/page_events.hpp"
#include "framework/window_host.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace kova::framework {
namespace {

using Handlers = std::map<std::string, std::set<std::int64_t>, std::less<>>;

// Window label, then event name, then handler ids. A name stays only while its set holds an id, so
// listening() need only look for the name.
std::map<std::string, Handlers, std::less<>>& listeners() {
    static std::map<std::string, Handlers, std::less<>> value;  // main loop only
    return value;
}

// The event name and the payload travel as arguments of a fixed function body, never as text
// spliced into the script.
constexpr const char* kDeliver =
    "if (window.__KOVA_INTERNALS__) window.__KOVA_INTERNALS__.deliverEvent(event, JSON.parse(payload));";

// The argument keys become the variables that kDeliver uses, so both must change together. No
// callback is passed, so a script failure is not reported here.
void deliver(WebKitWebView* view, const std::string& event, const std::string& payload) {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&args, "{sv}", "event", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(payload.c_str()));
    webkit_web_view_call_async_javascript_function(view, kDeliver, -1, g_variant_builder_end(&args), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

// Takes its strings by value because the job may run after the caller has returned. Listeners are
// looked up when the job runs, not when the event was emitted.
void send(std::optional<std::string> label, std::string event, std::string payload) {
    on_main_loop([label = std::move(label), event = std::move(event), payload = std::move(payload)] {
        for (auto& [window, view] : window_host::all_views()) {
            if (label && window != *label) continue;
            if (page_events::listening(window, event)) deliver(view, event, payload);
        }
    });
}

}  // namespace

namespace page_events {

void listen(std::string_view label, std::string_view event, std::int64_t handler) {
    auto& windows = listeners();
    auto it = windows.find(label);
    if (it == windows.end()) it = windows.emplace(std::string(label), Handlers{}).first;
    auto entry = it->second.find(event);
    if (entry == it->second.end()) entry = it->second.emplace(std::string(event), std::set<std::int64_t>{}).first;
    entry->second.insert(handler);
}

void unlisten(std::string_view label, std::string_view event, std::int64_t handler) {
    auto it = listeners().find(label);
    if (it == listeners().end()) return;
    auto entry = it->second.find(event);
    if (entry == it->second.end()) return;
    entry->second.erase(handler);
    // With ids 4 and 7, removing 4 keeps the name; removing 7 then drops it, and emits skip this
    // window for that event.
    if (entry->second.empty()) it->second.erase(entry);
}

void forget_window(std::string_view label) {
    auto it = listeners().find(label);
    if (it != listeners().end()) listeners().erase(it);
}

bool listening(std::string_view label, std::string_view event) {
    auto it = listeners().find(label);
    return it != listeners().end() && it->second.find(event) != it->second.end();
}

}  // namespace page_events

namespace events {

void emit_to(std::string_view label, std::string_view event, const Json& payload) {
    send(std::string(label), std::string(event), payload.dump());
}

void emit_all(std::string_view event, const Json& payload) {
    send(std::nullopt, std::string(event), payload.dump());
}

// Makes no listening check; the page's own deliverEvent ignores a name without handlers.
void deliver_to_view(WebKitWebView* view, std::string_view event, const Json& payload) {
    deliver(view, std::string(event), payload.dump());
}

}  // namespace events
}  // namespace kova::framework
