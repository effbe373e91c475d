#pragma once
// Runs a function on the GTK main loop and waits for its result. On the main loop itself the
// function runs at once.
#include "framework/executors.hpp"

#include <glib.h>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace kova::framework {

template <class F>
auto call_on_main_loop(F&& fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (g_main_context_is_owner(g_main_context_default())) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    on_main_loop([promise, fn = std::forward<F>(fn)]() mutable {
        if constexpr (std::is_void_v<R>) {
            fn();
            promise->set_value();
        } else {
            promise->set_value(fn());
        }
    });
    return future.get();
}

}  // namespace kova::framework
