#pragma once
// Inside the tray: the state both presenters show, and the presenters themselves.
#include "platform/tray.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kova::platform::tray::detail {

// What the tray shows now. Guarded by `mutex`; presenters read it when they publish.
struct State {
    std::mutex mutex;
    Spec spec;
    std::string title;
};
State& state();

// Copies of the handlers, so they run without the lock held.
void activate();
void activate_item(const std::string& item_id);

// Publishes changes of the state to one facility. Notified after the state has changed.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void tooltip_changed() = 0;
    virtual void icon_changed() = 0;
    virtual void title_changed() = 0;
    virtual void item_changed(std::size_t index) = 0;
    // Another presenter takes over; this one stops showing the tray.
    virtual void retire() {}
};

// Both start on the main loop. The item needs a StatusNotifierWatcher on the session bus and
// answers null without one; the status icon always starts.
std::unique_ptr<Presenter> start_status_notifier_item();
std::unique_ptr<Presenter> start_status_icon();

// Calls `appeared` on the main loop the first time a StatusNotifierWatcher is on the bus.
void when_watcher_appears(std::function<void()> appeared);

}  // namespace kova::platform::tray::detail
