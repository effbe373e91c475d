// The toggle shortcut through keybinder (a passive key grab on the root window). Grabs are
// made and released on the main loop only.
#include "platform/shortcut.hpp"

#include "framework/main_call.hpp"

#include <gtk/gtk.h>
#include <keybinder.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace kova::platform::shortcut {
namespace {

// look_up compares names exactly against lowered input, so a row with a capital in its name would
// never match.
struct Alias {
    std::string_view name;  // lower case
    std::string_view value;
};

// The array size must equal the number of rows. A spare slot would be an alias with an empty name,
// and the empty part in "Ctrl++S" would then pass as a modifier instead of being refused.
constexpr std::array<Alias, 13> kModifiers{{
    {"ctrl", "<Control>"}, {"control", "<Control>"},
    {"commandorcontrol", "<Control>"}, {"commandorctrl", "<Control>"}, {"cmdorctrl", "<Control>"}, {"cmdorcontrol", "<Control>"},
    {"command", "<Super>"}, {"cmd", "<Super>"}, {"super", "<Super>"}, {"meta", "<Super>"},
    {"alt", "<Alt>"}, {"option", "<Alt>"},
    {"shift", "<Shift>"},
}};

// Browser key names and key codes that differ from the keysym names.
constexpr std::array<Alias, 42> kKeys{{
    {"arrowup", "Up"}, {"up", "Up"}, {"arrowdown", "Down"}, {"down", "Down"},
    {"arrowleft", "Left"}, {"left", "Left"}, {"arrowright", "Right"}, {"right", "Right"},
    {"enter", "Return"}, {"return", "Return"}, {"space", "space"}, {"spacebar", "space"},
    {"tab", "Tab"}, {"escape", "Escape"}, {"esc", "Escape"}, {"backspace", "BackSpace"},
    {"delete", "Delete"}, {"del", "Delete"}, {"insert", "Insert"}, {"home", "Home"}, {"end", "End"},
    {"pageup", "Page_Up"}, {"pagedown", "Page_Down"}, {"printscreen", "Print"}, {"pause", "Pause"},
    {"scrolllock", "Scroll_Lock"}, {"numlock", "Num_Lock"}, {"capslock", "Caps_Lock"}, {"contextmenu", "Menu"},
    {"minus", "minus"}, {"equal", "equal"}, {"plus", "plus"}, {"bracketleft", "bracketleft"},
    {"bracketright", "bracketright"}, {"backslash", "backslash"}, {"semicolon", "semicolon"},
    {"quote", "apostrophe"}, {"comma", "comma"}, {"period", "period"}, {"slash", "slash"},
    {"backquote", "grave"}, {"numpadenter", "KP_Enter"},
}};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The result views a string literal in the table, so it stays valid after `name` is gone.
template <std::size_t N>
std::optional<std::string_view> look_up(const std::array<Alias, N>& table, const std::string& name) {
    for (const auto& alias : table)
        if (alias.name == name) return alias.value;
    return std::nullopt;
}

// The empty check is needed because all_of is true for an empty range.
bool is_digit_run(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The keysym name for one character, or "" when GDK has none.
std::string character_keysym(std::string_view character) {
    gunichar c = g_utf8_get_char_validated(character.data(), gssize(character.size()));
    // GLib returns -1 for invalid UTF-8 and -2 for a cut-off character. Comparing encoded lengths
    // refuses longer text: "ab" decodes to "a", 1 byte against 2.
    if (c == gunichar(-1) || c == gunichar(-2) || std::size_t(g_unichar_to_utf8(c, nullptr)) != character.size())
        return "";
    // Lowered so that "S" and "s" name the same key; Shift is asked for only as a modifier.
    const char* name = gdk_keyval_name(gdk_unicode_to_keyval(g_unichar_tolower(c)));
    return name ? name : "";
}

// Tries the forms from the most specific to the most general and returns the first match, or ""
// when none fits. The alias table goes first so that browser names win over GDK's own.
std::string key_keysym(std::string_view key) {
    const std::string name = lower(key);
    if (auto alias = look_up(kKeys, name)) return std::string(*alias);
    // A lone "f" fails the size test and is handled as a character below. Going through a number
    // drops leading zeros: "F05" gives "F5".
    if (name.size() > 1 && name[0] == 'f' && is_digit_run(name.substr(1))) {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    }
    // Key codes are cut from the lowered name: "KeyS" gives "s", "Digit1" gives "1" and "Numpad7"
    // gives "KP_7".
    if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3])))
        return name.substr(3);
    if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5])))
        return name.substr(5);
    if (name.size() == 7 && name.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(name[6])))
        return "KP_" + name.substr(6);
    // Passes the key as written, since character_keysym does its own lowering by Unicode rules:
    // "," gives "comma".
    if (auto keysym = character_keysym(key); !keysym.empty()) return keysym;
    // Last resort, a GDK keysym name. These are case-sensitive, so the original spelling is looked
    // up, not the lowered one.
    if (gdk_keyval_from_name(std::string(key).c_str()) != GDK_KEY_VoidSymbol) return std::string(key);
    return "";
}

Error invalid(std::string_view text, const std::string& reason) {
    return error("invalid shortcut \"" + std::string(text) + "\": " + reason);
}

// The lock guards both fields, which are set and cleared together. keybinder holds a raw pointer
// to the function in on_press, so that object must stay alive at its address while the accelerator
// is bound.
struct Grab {
    std::mutex lock;
    std::string accelerator;                        // the grabbed accelerator, "" when none
    std::unique_ptr<std::function<void()>> on_press;
};

Grab& grab_state() {
    static Grab state;
    return state;
}

// `handler` is the pointer that grab gave to keybinder_bind.
void on_key(const char*, void* handler) { (*static_cast<std::function<void()>*>(handler))(); }

// The static initializer runs both calls once, before the first bind. With cooked accelerators
// off, keybinder does not work with the symbols that Shift or AltGr would produce.
void ensure_keybinder() {
    static const bool ready = (keybinder_init(), keybinder_set_use_cooked_accelerators(FALSE), true);
    (void)ready;
}

Status grab(const std::string& accelerator, std::string_view text, std::function<void()> on_press) {
    ensure_keybinder();
    if (!keybinder_supported()) return error("global shortcuts need an X11 display");
    auto& g = grab_state();
    std::lock_guard guard(g.lock);
    // The same accelerator is already bound, so only the function's content is swapped; the
    // pointer keybinder holds stays valid. to_accelerator never yields "", so a match means
    // on_press is set.
    if (g.accelerator == accelerator) {
        *g.on_press = std::move(on_press);
        return ok_status();
    }
    auto handler = std::make_unique<std::function<void()>>(std::move(on_press));
    // Binds the new accelerator before releasing the old one, so a refusal leaves the old grab
    // working; `handler` is then freed on return.
    if (!keybinder_bind(accelerator.c_str(), on_key, handler.get()))
        return error("shortcut \"" + std::string(text) + "\" is already taken by another application");
    // Must come before on_press is replaced below, which destroys the function the old binding
    // points to.
    if (!g.accelerator.empty()) keybinder_unbind_all(g.accelerator.c_str());
    g.accelerator = accelerator;
    g.on_press = std::move(handler);
    return ok_status();
}

}  // namespace

// Splits the text at "+", turns each part before the key into a GTK modifier, appends the keysym
// and lets GTK check the result. The parts are views into `text`.
Result<std::string> to_accelerator(std::string_view text) {
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    std::string_view key;
    // "Ctrl++" leaves "Ctrl" in `rest` and "+" as the key, giving "<Control>plus". "++" alone
    // leaves no modifiers.
    if (rest.size() >= 2 && rest.ends_with("++")) {  // the "+" key itself
        key = rest.substr(rest.size() - 1);
        rest.remove_suffix(2);
    }
    // `rest` does not change in the loop: the condition only skips empty text, and the break after
    // the last part ends it.
    for (std::size_t start = 0; !rest.empty();) {
        std::size_t plus = rest.find('+', start);
        parts.push_back(rest.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
        if (start == rest.size()) parts.push_back({});
    }
    if (key.empty()) {
        // Refuses empty text and a trailing "+", as in "Ctrl+", whose last part is empty.
        if (parts.empty() || parts.back().empty()) return invalid(text, "no key");
        key = parts.back();
        parts.pop_back();
    }
    std::string accelerator;
    for (auto part : parts) {
        auto modifier = look_up(kModifiers, lower(part));
        if (!modifier) return invalid(text, "unknown modifier \"" + std::string(part) + "\"");
        // Aliases of one modifier count once: "Ctrl+Control+S" gives "<Control>s".
        if (accelerator.find(*modifier) == std::string::npos) accelerator += *modifier;
    }
    const std::string keysym = key_keysym(key);
    if (keysym.empty()) return invalid(text, "unknown key \"" + std::string(key) + "\"");
    accelerator += keysym;
    guint parsed_key = 0;
    GdkModifierType parsed_mods{};
    gtk_accelerator_parse(accelerator.c_str(), &parsed_key, &parsed_mods);
    // GTK sets the key to 0 when it cannot parse the accelerator, so a bad one fails here and not
    // at the grab.
    if (parsed_key == 0) return invalid(text, "unknown key \"" + std::string(key) + "\"");
    return accelerator;
}

// Bad text is refused before the current grab is touched. The lambda borrows this function's
// locals, so it must have run before the function returns.
Status register_shortcut(std::string_view text, std::function<void()> on_press) {
    auto accelerator = to_accelerator(text);
    if (!accelerator) return Error{accelerator.error()};
    return framework::call_on_main_loop(
        [&] { return grab(*accelerator, text, std::move(on_press)); });
}

Status unregister_all() {
    return framework::call_on_main_loop([] {
        auto& g = grab_state();
        std::lock_guard guard(g.lock);
        // Unbinds before on_press is freed, while keybinder still points to it. Without a grab
        // this is skipped and the call still succeeds.
        if (!g.accelerator.empty()) keybinder_unbind_all(g.accelerator.c_str());
        g.accelerator.clear();
        g.on_press.reset();
        return ok_status();
    });
}

}  // namespace kova::platform::shortcut
