/*
 * Maps each action name to one key and keeps the player's changes in the preferences as a JSON
 * object. The constructor defines the four directions; the first Define reads the stored text into
 * stored_, and each Define then prefers a stored key to the default. Rebind and ResetToDefaults
 * change the live table and the preference together. Damaged stored text is dropped as a whole,
 * never used in part.
 */
#include "engine/platform/KeyBindings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"

namespace engine {
namespace {

// clang-format off
// In the order of the Key enumeration.
constexpr std::string_view kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Escape", "Return", "Space", "Tab", "Backspace", "Delete",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};
// clang-format on
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count), "one name per key");

}  // namespace

// A value beyond the table reads as "None" instead of indexing past its end.
std::string_view KeyName(Key k) {
    auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "None";
}

// The match is exact, including case. The search starts at 1, so "None" and an unknown name give
// the same answer.
Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return Key::None;
}

// For display only: KeyFromName does not read back labels such as "Esc", so stored text uses
// KeyName.
std::string KeyLabel(Key k) {
    switch (k) {
        case Key::None:
            return "-";
        case Key::UpArrow:
            return "Up";
        case Key::DownArrow:
            return "Down";
        case Key::LeftArrow:
            return "Left";
        case Key::RightArrow:
            return "Right";
        case Key::Escape:
            return "Esc";
        case Key::LeftShift:
            return "Left Shift";
        case Key::RightShift:
            return "Right Shift";
        case Key::LeftControl:
            return "Left Ctrl";
        case Key::RightControl:
            return "Right Ctrl";
        case Key::LeftAlt:
            return "Left Alt";
        case Key::RightAlt:
            return "Right Alt";
        default:
            break;
    }
    std::string_view n = KeyName(k);
    // "Alpha7" becomes "7"; other names, such as "A" or "F5", are shown whole.
    if (n.starts_with("Alpha")) n.remove_prefix(5);
    return std::string(n);
}

// Both ReadStored and Rebind refuse these keys. The last test catches values cast from outside the
// enumeration.
bool KeyBindings::Reserved(Key k) {
    return k == Key::None || k == Key::Escape || k == Key::F11 || k == Key::F3 || k == Key::LeftAlt ||
           k == Key::RightAlt || k >= Key::Count;
}

// A debug key gives way to the player's controls: it counts only if no action uses it and no key
// capture is under way. Without a KeyBindings system in the world, only the key press matters.
bool KeyBindings::DebugKeyDown(Key k) {
    World& w = CurrentWorld();
    if (!GetSystem<InputState>(w).GetKeyDown(k)) return false;
    const KeyBindings* b = FindSystem<KeyBindings>(w);
    return !b || (!b->capturing() && b->ActionFor(k).empty());
}

void KeyBindings::SetCapturing(bool on) {
    // Notes the frame only when a capture really ends. capturing() stays true for the rest of that
    // frame, so the key press that ended the capture does not also fire a debug key.
    if (capturing_ && !on) capturedFrame_ = TimeOf(world_).frameCount;
    capturing_ = on;
}

bool KeyBindings::capturing() const {
    return capturing_ || capturedFrame_ == TimeOf(world_).frameCount;
}

KeyBindings::KeyBindings(World& world) : world_(world) {
    Define("Up", Key::UpArrow);
    Define("Down", Key::DownArrow);
    Define("Left", Key::LeftArrow);
    Define("Right", Key::RightArrow);
}

void KeyBindings::ReadStored() {
    // Set before any early return, so the stored text is read and a damaged one logged just once,
    // not at every Define.
    storedRead_ = true;
    auto* prefs = &GetSystem<PrefsStore>(world_);
    if (!prefs->HasKey(kPrefsKey)) return;
    // Entries accepted before the fault are cleared too, so a bad table leaves no half-applied set
    // of keys.
    auto damaged = [&](const std::string& why) {
        stored_.clear();
        Log("controls: the stored key bindings are damaged (" + why + "); using the default keys");
    };
    if (prefs->TypeOf(kPrefsKey) != PrefType::String) return damaged("not a text");
    // The false turns off parse exceptions; malformed text comes back as a discarded value, tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(prefs->GetString(kPrefsKey), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return damaged("not a JSON object");
    for (auto& [action, value] : doc.items()) {
        if (!value.is_string()) return damaged("\"" + action + "\" is not a key name");
        Key k = KeyFromName(value.get<std::string>());
        if (k == Key::None)
            return damaged("\"" + action + "\": no key named \"" + value.get<std::string>() + "\"");
        if (Reserved(k))
            return damaged("\"" + action + "\": " + std::string(KeyName(k)) + " cannot be bound");
        // Compares stored entries only with each other. A clash with an action that has no stored
        // key shows up later, in Define.
        for (const auto& [other, key] : stored_)
            if (key == k)
                return damaged("\"" + other + "\" and \"" + action + "\" share " + std::string(KeyName(k)));
        stored_.emplace_back(action, k);
    }
}

// The first definition of an action wins; a repeat changes neither its key nor its default.
void KeyBindings::Define(std::string action, Key defaultKey) {
    if (!storedRead_) ReadStored();
    for (const Binding& b : bindings_)
        if (b.action == action) return;
    Key key = defaultKey;
    for (const auto& [name, k] : stored_)
        if (name == action) key = k;
    // Stored {"Jump":"UpArrow"} passes ReadStored, yet clashes here when Jump is defined, because
    // Up already holds UpArrow by default. Every action then returns to its default key, while the
    // stored text itself is left as it is.
    for (const Binding& b : bindings_) {
        if (b.key != key) continue;
        // Only a stored table can bring this about (an action new to it took a key it had given
        // to another): the defaults never collide.
        Log("controls: the stored key bindings are damaged (\"" + b.action + "\" and \"" + action +
            "\" share " + std::string(KeyName(key)) + "); using the default keys");
        // Cleared so that actions defined later take their defaults as well.
        stored_.clear();
        for (Binding& each : bindings_) each.key = each.defaultKey;
        key = defaultKey;
        break;
    }
    bindings_.push_back({std::move(action), key, defaultKey});
}

Key KeyBindings::KeyFor(std::string_view action) const {
    for (const Binding& b : bindings_)
        if (b.action == action) return b.key;
    return Key::None;
}

// The view refers to the binding's own text, so Rebind copies it into its result.
std::string_view KeyBindings::ActionFor(Key k) const {
    if (k == Key::None) return {};
    for (const Binding& b : bindings_)
        if (b.key == k) return b.action;
    return {};
}

// Changes nothing unless the outcome is Bound. The Unchanged test must precede the conflict test,
// since ActionFor would otherwise report the action as clashing with itself. Binding Up to
// DownArrow, while Down still holds it, gives Conflict with "Down". To swap two keys, move one
// action to a free key first.
KeyBindings::Result KeyBindings::Rebind(std::string_view action, Key key) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [&](const Binding& b) { return b.action == action; });
    if (it == bindings_.end()) return {Outcome::UnknownAction, {}};
    if (it->key == key) return {Outcome::Unchanged, {}};
    if (Reserved(key)) return {Outcome::Reserved, {}};
    if (std::string_view other = ActionFor(key); !other.empty())
        return {Outcome::Conflict, std::string(other)};
    it->key = key;
    Store();
    return {Outcome::Bound, {}};
}

void KeyBindings::ResetToDefaults() {
    for (Binding& b : bindings_) b.key = b.defaultKey;
    stored_.clear();
    GetSystem<PrefsStore>(world_).DeleteKey(kPrefsKey);
}

// Writes only keys that differ from their defaults: with just Up moved to W the text is
// {"Up":"W"}. Actions left alone thus follow any later change of their default key.
std::string KeyBindings::Serialize() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const Binding& b : bindings_)
        if (b.key != b.defaultKey) doc[b.action] = std::string(KeyName(b.key));
    return doc.dump();
}

// Rebuilds stored_ along with the preference, so the two agree after a rebind. When every key is
// back at its default the preference is deleted, and the next ReadStored returns early.
void KeyBindings::Store() {
    stored_.clear();
    for (const Binding& b : bindings_)
        if (b.key != b.defaultKey) stored_.emplace_back(b.action, b.key);
    auto& prefs = GetSystem<PrefsStore>(world_);
    if (stored_.empty())
        prefs.DeleteKey(kPrefsKey);
    else
        prefs.SetString(kPrefsKey, Serialize());
}

}  // namespace engine
