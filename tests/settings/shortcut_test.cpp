// The toggle shortcut against a real X server: keys pressed with xdotool, a rival grab made by
// a second X client.
#include "child_process_support.hpp"
#include "native/settings/settings.hpp"
#include "platform/shortcut.hpp"

#include <gtest/gtest.h>
// After GoogleTest: the X headers define macros (None, Bool, ...) that clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kova {
namespace {

struct AcceleratorCase {
    const char* text;
    const char* accelerator;  // nullptr: rejected
};

class Accelerator : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(Accelerator, TranslatesShortcutTexts) {
    auto accelerator = platform::shortcut::to_accelerator(GetParam().text);
    if (GetParam().accelerator == nullptr) {
        ASSERT_FALSE(accelerator.ok()) << *accelerator;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the rejected text in quotes.
        EXPECT_EQ(accelerator.error().rfind(std::string("invalid shortcut \"") + GetParam().text + "\": ", 0), 0u)
            << accelerator.error();
    } else {
        ASSERT_TRUE(accelerator.ok()) << accelerator.error();
        EXPECT_EQ(*accelerator, GetParam().accelerator);
    }
}

// Command alone maps to Super, while CommandOrControl and CmdOrCtrl map to Control. A repeated
// modifier collapses into one. In "Ctrl++" the last plus is the key itself, but "Ctrl++Alt+S" has
// an empty part in the middle and is rejected, as is a text with modifiers and no key.
INSTANTIATE_TEST_SUITE_P(
    Table, Accelerator,
    ::testing::Values(
        AcceleratorCase{"Ctrl+Alt+S", "<Control><Alt>s"},
        AcceleratorCase{"CommandOrControl+Shift+A", "<Control><Shift>a"},
        AcceleratorCase{"ctrl+alt+a", "<Control><Alt>a"},
        AcceleratorCase{"Command+Shift+K", "<Super><Shift>k"},
        AcceleratorCase{"Control+Option+1", "<Control><Alt>1"},
        AcceleratorCase{"CmdOrCtrl+F12", "<Control>F12"},
        AcceleratorCase{"Ctrl+Alt+ArrowUp", "<Control><Alt>Up"},
        AcceleratorCase{"Alt+PageDown", "<Alt>Page_Down"},
        AcceleratorCase{"Ctrl+Enter", "<Control>Return"},
        AcceleratorCase{"Ctrl+Shift+KeyZ", "<Control><Shift>z"},
        AcceleratorCase{"Ctrl+Digit7", "<Control>7"},
        AcceleratorCase{"Ctrl+/", "<Control>slash"},
        AcceleratorCase{"Ctrl+Shift+!", "<Control><Shift>exclam"},
        AcceleratorCase{"Ctrl++", "<Control>plus"},
        AcceleratorCase{"Ctrl+Ctrl+S", "<Control>s"},
        AcceleratorCase{"F5", "F5"},
        AcceleratorCase{"Ctrl+Alt+Nope", nullptr},
        AcceleratorCase{"Hyper+S", nullptr},
        AcceleratorCase{"Ctrl+", nullptr},
        AcceleratorCase{"Ctrl+Alt", nullptr},
        AcceleratorCase{"Ctrl+F99", nullptr},
        AcceleratorCase{"Ctrl++Alt+S", nullptr}));

// One X server per test program, started on a free display before GTK opens it.
class XServer {
public:
    // The first call starts the server and later calls only check the result. A failure here is
    // fatal within SetUp, so GoogleTest skips the test body.
    static void open() {
        static XServer server;
        ASSERT_TRUE(server.ready_);
    }

private:
    XServer() {
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output once it is ready, so reading that line also waits for the start.
        server_ = std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        const std::string number = server_->read_line();
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        // GTK reads DISPLAY and GDK_BACKEND when it initialises, so this must come after the
        // variables are set. An empty number means no server came up, and GTK is then not tried.
        ready_ = !number.empty() && gtk_init_check(nullptr, nullptr);
    }
    std::unique_ptr<testing::ChildProcess> server_;
    bool ready_ = false;
};

// Runs the main loop until `done` holds (or a generous limit passes, so a fault fails instead of hanging).
template <class Predicate>
bool run_until(Predicate done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The iteration does not block, so the limit is checked even when no events arrive; the short
    // sleep keeps an idle wait from spinning.
    while (!done() && std::chrono::steady_clock::now() < limit)
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// Handles every event the X server has sent so far.
void drain_events() {
    // The round trip makes the server finish earlier requests, so events they caused are already
    // queued here when the loop below empties the queue. Without it a count checked afterwards
    // could miss a late event.
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// The assertion returns from this helper only; the calling test carries on and is marked as
// failed.
void press(const char* keys) { ASSERT_EQ(testing::run_program({"xdotool", "key", keys}), 0); }

// A second X client, for grabbing a key combination before the program does.
class RivalClient {
public:
    // A connection of its own is essential: the server refuses a grab only when another client
    // holds the combination. Closing it releases whatever this client grabbed.
    RivalClient() : display_(XOpenDisplay(nullptr)) {}
    ~RivalClient() { XCloseDisplay(display_); }
    void grab(KeySym key, unsigned modifiers) {
        XGrabKey(display_, XKeysymToKeycode(display_, key), modifiers, DefaultRootWindow(display_), True,
                 GrabModeAsync, GrabModeAsync);
        // Xlib buffers requests, so this makes sure the grab has taken effect, or its error has
        // arrived, before the caller goes on.
        XSync(display_, False);
    }
    // Whether this client could take the combination (so nobody else holds it).
    bool can_grab(KeySym key, unsigned modifiers) {
        failed_ = false;
        // Xlib's default handler ends the process on an error. A handler is a plain function
        // pointer and cannot capture, hence the static flag.
        auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
            if (e->error_code == BadAccess) failed_ = true;
            return 0;
        });
        grab(key, modifiers);
        XUngrabKey(display_, XKeysymToKeycode(display_, key), modifiers, DefaultRootWindow(display_));
        // Lets the release reach the server, and any error arrive, while this handler is still
        // installed.
        XSync(display_, False);
        XSetErrorHandler(previous);
        return !failed_;
    }

private:
    Display* display_;
    static inline bool failed_ = false;
};

class Shortcut : public ::testing::Test {
protected:
    void SetUp() override { XServer::open(); }
    void TearDown() override {
        // Unregister before draining: the callbacks refer to counters local to the finished test
        // body, so a leftover key event must find no registration.
        ASSERT_TRUE(platform::shortcut::unregister_all().ok());
        drain_events();
    }
    // Keeps a reference, so the counter must outlive the registration.
    static std::function<void()> count_into(int& counter) {
        return [&counter] { ++counter; };
    }
};

TEST_F(Shortcut, EachPressCallsOnceAndTheReleaseNothing) {
    int presses = 0;
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+S", count_into(presses)).ok());
    press("ctrl+alt+s");
    ASSERT_TRUE(run_until([&] { return presses == 1; }));
    press("ctrl+alt+s");
    ASSERT_TRUE(run_until([&] { return presses == 2; }));
    // Gives the releases, or a stray second call, the chance to show up before the final count.
    drain_events();
    EXPECT_EQ(presses, 2);
}

TEST_F(Shortcut, ANewShortcutReplacesTheOldOne) {
    int old_presses = 0, new_presses = 0;
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+S", count_into(old_presses)).ok());
    ASSERT_TRUE(platform::shortcut::register_shortcut("CommandOrControl+Shift+A", count_into(new_presses)).ok());
    // The old keys go first, so once the new press has been counted a still active old shortcut
    // would have had its turn.
    press("ctrl+alt+s");
    press("ctrl+shift+a");
    ASSERT_TRUE(run_until([&] { return new_presses == 1; }));
    drain_events();
    EXPECT_EQ(old_presses, 0);
}

TEST_F(Shortcut, ATakenShortcutFailsAndTheOldOneStillWorks) {
    RivalClient rival;
    // The rival must hold Ctrl+Alt+T before the program asks for it; Mod1 is the Alt modifier.
    rival.grab(XK_t, ControlMask | Mod1Mask);
    int presses = 0, rejected = 0;
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+S", count_into(presses)).ok());
    auto taken = platform::shortcut::register_shortcut("Ctrl+Alt+T", count_into(rejected));
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "shortcut \"Ctrl+Alt+T\" is already taken by another application");
    // The failed attempt must not have released the earlier grab.
    press("ctrl+alt+s");
    ASSERT_TRUE(run_until([&] { return presses == 1; }));
}

TEST_F(Shortcut, AnInvalidTextLeavesTheOldOneWorking) {
    int presses = 0, rejected = 0;
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+S", count_into(presses)).ok());
    EXPECT_FALSE(platform::shortcut::register_shortcut("Ctrl+Alt+Nope", count_into(rejected)).ok());
    press("ctrl+alt+s");
    ASSERT_TRUE(run_until([&] { return presses == 1; }));
}

TEST_F(Shortcut, UnregisteringReleasesTheKeys) {
    int old_presses = 0, later_presses = 0;
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+S", count_into(old_presses)).ok());
    ASSERT_TRUE(platform::shortcut::unregister_all().ok());
    // The temporary client closes at the end of this statement, so it holds nothing when the next
    // shortcut is registered.
    EXPECT_TRUE(RivalClient().can_grab(XK_s, ControlMask | Mod1Mask));
    ASSERT_TRUE(platform::shortcut::register_shortcut("Ctrl+Alt+K", count_into(later_presses)).ok());
    press("ctrl+alt+s");
    press("ctrl+alt+k");
    ASSERT_TRUE(run_until([&] { return later_presses == 1; }));
    drain_events();
    EXPECT_EQ(old_presses, 0);
}

TEST_F(Shortcut, TheCommandTrimsTheTextAndRefusesABlankOne) {
    auto blank = native::settings::register_toggle_main_window_shortcut(" \t ");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error(), "shortcut is required");

    auto registered = native::settings::register_toggle_main_window_shortcut("  Ctrl+Alt+S  ");
    ASSERT_TRUE(registered.ok()) << registered.error();
    EXPECT_TRUE(registered->is_null());
    // A refused grab shows that the padded text was registered as plain Ctrl+Alt+S.
    EXPECT_FALSE(RivalClient().can_grab(XK_s, ControlMask | Mod1Mask));

    // A blank text leaves the registration as it was.
    EXPECT_FALSE(native::settings::register_toggle_main_window_shortcut("").ok());
    EXPECT_FALSE(RivalClient().can_grab(XK_s, ControlMask | Mod1Mask));

    ASSERT_TRUE(native::settings::unregister_toggle_main_window_shortcut().ok());
    EXPECT_TRUE(RivalClient().can_grab(XK_s, ControlMask | Mod1Mask));
}

}  // namespace
}  // namespace kova
