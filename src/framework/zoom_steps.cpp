#include "framework/zoom_steps.hpp"

#include <array>

namespace kova::framework::zoom_steps {
namespace {

constexpr std::array<double, 14> kSteps{0.3, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Levels read back from WebKit may differ from the step set in the last digits.
constexpr double kSlack = 0.001;

}  // namespace

double next(double level, Key key) {
    switch (key) {
        case Key::reset:
            return 1.0;
        case Key::in:
            for (double step : kSteps)
                if (step > level + kSlack) return step;
            return kSteps.back();
        case Key::out:
            for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
                if (*it < level - kSlack) return *it;
            return kSteps.front();
    }
    return level;
}

}  // namespace kova::framework::zoom_steps
