#pragma once
// At most `burst` uses in any window of `period`; uses refused meanwhile are counted, so the next
// granted one can say how many were held back. Not locked: its owner guards it.
#include <chrono>
#include <cstddef>
#include <utility>

namespace kova::framework {

class RateBudget {
public:
    using Clock = std::chrono::steady_clock;

    RateBudget(unsigned burst, Clock::duration period) : burst_(burst), period_(period) {}

    // True when a use is granted at `now`; `held_back` then receives the count refused since the
    // previous grant.
    bool take(Clock::time_point now, std::size_t& held_back) {
        if (!started_ || now - window_start_ >= period_) {
            started_ = true;
            window_start_ = now;
            used_ = 0;
        }
        if (used_ >= burst_) {
            ++held_back_;
            return false;
        }
        ++used_;
        held_back = std::exchange(held_back_, 0);
        return true;
    }

    bool take(Clock::time_point now) {
        std::size_t ignored = 0;
        return take(now, ignored);
    }

private:
    unsigned burst_;
    Clock::duration period_;
    Clock::time_point window_start_{};
    unsigned used_ = 0;
    std::size_t held_back_ = 0;
    bool started_ = false;
};

}  // namespace kova::framework
