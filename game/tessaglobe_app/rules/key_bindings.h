#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/commands/key_code.h"

// The four tile actions that run from the keyboard, their keys, and the button captions that
// name an action with its key and, when asked, its cost. Randomize has no key: it runs from its
// button only.
namespace tessaglobe::app {

enum class GameAction : std::uint8_t {
    SwapEnds = 0,
    Reverse = 1,
    CycleForward = 2,
    CycleBackward = 3,
};

// The name captions and action messages show: "Swap Ends", "Reverse", "Cycle Fwd", "Cycle Bwd".
std::string_view caption_name(GameAction action);

// The one character a caption shows for a key: '0'-'9' for the digit keys, 'A'-'Z' for the
// letter keys, '?' for every other key.
char key_caption_char(zelkor::canvas::KeyCode key);

// Invariant: the two maps mirror each other, so a key runs at most one action and an action
// has at most one key. Change them only through bind.
struct KeyBindings {
    std::map<zelkor::canvas::KeyCode, GameAction> key_to_action;
    std::map<GameAction, zelkor::canvas::KeyCode> action_to_key;

    // The default bindings: S Swap Ends, R Reverse, W Cycle Forward, Q Cycle Backward.
    KeyBindings();

    // Gives the key to the action, taking it from any action it ran before and taking the
    // action's previous key away.
    void bind(zelkor::canvas::KeyCode key, GameAction action);

    std::optional<GameAction> action_for(zelkor::canvas::KeyCode key) const;
    std::optional<zelkor::canvas::KeyCode> key_for(GameAction action) const;

    // "Swap Ends ('S') — 3C" with the cost, "Swap Ends ('S')" without; an action without a key
    // shows no key part.
    enum class Cost : std::uint8_t { Hidden, Shown };
    std::string action_label(GameAction action, Cost show, std::uint32_t cost = 0) const;
};

}  // namespace tessaglobe::app
