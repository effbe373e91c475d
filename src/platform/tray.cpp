/*
 * Keeps the tray's contents in one mutex-guarded state and tells the presenter currently on screen
 * when they change. create stores the contents, then starts a StatusNotifierItem or, failing that,
 * a status icon that is replaced once a watcher appears. Updates write the state under the lock,
 * release it and then notify the presenter, passing no new value. Clicks travel the other way,
 * through handlers copied out of the state. Until create has installed a presenter, updates fail.
 */
#include "platform/tray.hpp"

#include "platform/tray_presenter.hpp"

#include <atomic>

namespace kova::platform::tray {
namespace detail {

State& state() {
    static State value;
    return value;
}

// Copies the handler and calls it with the lock released, so it can call the setters, which take
// the same mutex.
void activate() {
    std::function<void()> handler;
    {
        std::lock_guard lock(state().mutex);
        handler = state().spec.on_activate;
    }
    if (handler) handler();
}

void activate_item(const std::string& item_id) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(state().mutex);
        handler = state().spec.on_menu_item;
    }
    if (handler) handler(item_id);
}

}  // namespace detail
namespace {

using detail::state;

// Set once by create(), read by every update; the presenter lives for the process.
std::atomic<detail::Presenter*> g_presenter{nullptr};
std::atomic<Backend> g_backend{Backend::None};

Status missing() { return error("tray not found"); }

// The caller must hold the state's mutex. The index counts separators too: in a menu of "open", a
// separator and "quit", "quit" is 2. With duplicate ids the first wins.
std::optional<std::size_t> item_index(std::string_view item_id) {
    const auto& menu = state().spec.menu;
    for (std::size_t i = 0; i < menu.size(); ++i)
        if (!menu[i].separator && menu[i].id == item_id) return i;
    return std::nullopt;
}

}  // namespace

Status create(Spec spec, BackendListener on_backend) {
    if (g_presenter.load() != nullptr) return error("tray already exists");
    {
        // The presenters are started without arguments, so the spec has to be in place before
        // them.
        std::lock_guard lock(state().mutex);
        state().spec = std::move(spec);
    }
    // Captures the listener by value because the watcher callback below keeps a copy of this
    // lambda after create has returned.
    auto use = [on_backend](std::unique_ptr<detail::Presenter> presenter, Backend backend) {
        // Presenters live for the process: an update may still hold the one it read.
        detail::Presenter* previous = g_presenter.exchange(presenter.release());
        // Retired only after the exchange, when new updates already reach its successor.
        if (previous != nullptr) previous->retire();
        g_backend = backend;
        if (on_backend) on_backend(backend);
    };
    if (auto item = detail::start_status_notifier_item()) {
        use(std::move(item), Backend::StatusNotifierItem);
        return ok_status();
    }
    use(detail::start_status_icon(), Backend::StatusIcon);
    detail::when_watcher_appears([use] {
        // If the item still cannot start, the status icon stays in use.
        if (auto item = detail::start_status_notifier_item()) use(std::move(item), Backend::StatusNotifierItem);
    });
    return ok_status();
}

Backend backend() { return g_backend.load(); }
bool exists() { return g_presenter.load() != nullptr; }
// True for a created tray even when its menu has no items.
bool has_menu() { return exists(); }

bool has_plain_item(std::string_view item_id) {
    std::lock_guard lock(state().mutex);
    return item_index(item_id).has_value();
}

Status set_tooltip(std::string tooltip) {
    auto* presenter = g_presenter.load();
    if (presenter == nullptr) return missing();
    {
        std::lock_guard lock(state().mutex);
        state().spec.tooltip = std::move(tooltip);
    }
    // Called after the lock is released, so the presenter is free to take it.
    presenter->tooltip_changed();
    return ok_status();
}

// A null icon is stored like any other and means no image.
Status set_icon(std::shared_ptr<const RgbaImage> icon) {
    auto* presenter = g_presenter.load();
    if (presenter == nullptr) return missing();
    {
        std::lock_guard lock(state().mutex);
        state().spec.icon = std::move(icon);
    }
    presenter->icon_changed();
    return ok_status();
}

Status set_title(std::string title) {
    auto* presenter = g_presenter.load();
    if (presenter == nullptr) return missing();
    {
        std::lock_guard lock(state().mutex);
        state().title = std::move(title);
    }
    presenter->title_changed();
    return ok_status();
}

Status set_item_text(std::string_view item_id, std::string text) {
    auto* presenter = g_presenter.load();
    if (presenter == nullptr) return missing();
    std::size_t index = 0;
    {
        std::lock_guard lock(state().mutex);
        auto found = item_index(item_id);
        if (!found) return error("menu item not found: " + std::string(item_id));
        index = *found;
        state().spec.menu[index].text = std::move(text);
    }
    // The index is still right after unlocking, because once the tray exists only item texts
    // change here, not the menu's order or length.
    presenter->item_changed(index);
    return ok_status();
}

}  // namespace kova::platform::tray
