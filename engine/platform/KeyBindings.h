#pragma once
// Keys the player can change: named actions bound to one key each, kept in the stored settings.
//
// The runtime defines the four steering actions ("Up", "Down", "Left", "Right" on the arrow
// keys); a game adds its own with Define. No two actions share a key, and the keys the runtime
// keeps for itself (Escape closes menus and cancels, F11 and Alt switch fullscreen, F3 the debug
// overlay) cannot be bound.
//
// Stored form, under "KeyBindings": a JSON object of action name to key name, only the actions
// that differ from their default, e.g. {"Up":"W","Restart":"F5"}. A stored entry that cannot be
// used (not JSON, an unknown key name, a reserved key, two actions on one key) is damage: every
// action takes its default and one log line says what was wrong; the stored text is left as it
// is until the player changes a binding.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/platform/Input.h"

namespace engine {

// The stored name of a key: its enumerator name ("UpArrow", "A", "Alpha1"); "None" for None.
std::string_view KeyName(Key k);
// Key::None for a name that is not a key.
Key KeyFromName(std::string_view name);
// What the player reads on a key cap: "Up", "A", "1", "Space", "Left Shift".
std::string KeyLabel(Key k);

class KeyBindings : public Subsystem {
public:
    static constexpr const char* kPrefsKey = "KeyBindings";

    struct Binding {
        std::string action;
        Key key = Key::None;
        Key defaultKey = Key::None;
    };
    enum class Outcome { Bound, Unchanged, Conflict, Reserved, UnknownAction };
    struct Result {
        Outcome outcome = Outcome::Bound;
        std::string otherAction;  // Conflict: the action that has the key
    };

    explicit KeyBindings(World& world);

    // The current World's bindings, created on first use.
    static KeyBindings& Get() { return GetSystem<KeyBindings>(CurrentWorld()); }

    // Adds an action (shown after the ones before it) with its default key, then takes its stored
    // key if there is a usable one. Defining an action again changes nothing.
    void Define(std::string action, Key defaultKey);
    // Key::None for an unknown action.
    Key KeyFor(std::string_view action) const;
    // The action bound to the key, or "" when none.
    std::string_view ActionFor(Key k) const;
    bool IsKey(std::string_view action, Key k) const { return k != Key::None && KeyFor(action) == k; }

    // Binds and stores. A key another action has is refused (nothing changes), as is a reserved key.
    Result Rebind(std::string_view action, Key key);
    // Every action back to its default; the stored entry is removed.
    void ResetToDefaults();

    const std::vector<Binding>& bindings() const { return bindings_; }
    static bool Reserved(Key k);
    // Developer shortcuts: the key went down this frame and the player has bound no action to it
    // (a player who steers with W must not win the level by pressing it).
    static bool DebugKeyDown(Key k);
    // While a remapping page waits for a key, and in the frame it took one, the key is that
    // page's alone: developer shortcuts leave it.
    void SetCapturing(bool on);
    bool capturing() const;
    // The stored form of the current bindings.
    std::string Serialize() const;

private:
    void ReadStored();
    void Store();

    World& world_;
    std::vector<Binding> bindings_;
    std::vector<std::pair<std::string, Key>> stored_;  // usable stored entries
    bool storedRead_ = false;
    bool capturing_ = false;
    int64_t capturedFrame_ = -1;
};

}  // namespace engine
