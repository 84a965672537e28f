/*
 * Builds the keyboard map from the action table's default keys, keeps the key and action maps in
 * step through bind, and composes button captions from an action's name, its key character and
 * optionally its cost.
 */
#include "game/tessaglobe_app/rules/key_bindings.h"

#include <fmt/format.h>

#include "game/tessaglobe_app/rules/action_table.h"

namespace tessaglobe::app {

using zelkor::canvas::KeyCode;

std::string_view caption_name(GameAction action) {
    return tile_action(action).caption;
}

char key_caption_char(KeyCode key) {
    const auto value = static_cast<unsigned>(key);
    const auto digit0 = static_cast<unsigned>(KeyCode::Digit0);
    const auto key_a = static_cast<unsigned>(KeyCode::KeyA);
    // The digit and letter codes are consecutive in the key-code list.
    if (value >= digit0 && value <= static_cast<unsigned>(KeyCode::Digit9)) {
        // Example: Digit3 is three codes past Digit0, giving '3'; KeyA plus 2 gives 'C'.
        return static_cast<char>('0' + (value - digit0));
    }
    if (value >= key_a && value <= static_cast<unsigned>(KeyCode::KeyZ)) {
        return static_cast<char>('A' + (value - key_a));
    }
    return '?';
}

KeyBindings::KeyBindings() {
    for (const TileActionEntry& entry : tile_actions()) {
        // Only entries with both a keyboard action and a default key are bound; any other entry
        // gets no key here.
        if (entry.key_action && entry.default_key) bind(*entry.default_key, *entry.key_action);
    }
}

void KeyBindings::bind(KeyCode key, GameAction action) {
    // Removing the key's old pairing first, then the action's old pairing, keeps both maps
    // one-to-one: binding S to Reverse while S ran Swap Ends and R ran Reverse leaves Swap Ends
    // and R unbound.
    if (auto it = key_to_action.find(key); it != key_to_action.end()) {
        action_to_key.erase(it->second);
        key_to_action.erase(it);
    }
    if (auto it = action_to_key.find(action); it != action_to_key.end()) {
        key_to_action.erase(it->second);
        action_to_key.erase(it);
    }
    key_to_action[key] = action;
    action_to_key[action] = key;
}

std::optional<GameAction> KeyBindings::action_for(KeyCode key) const {
    auto it = key_to_action.find(key);
    if (it == key_to_action.end()) return std::nullopt;
    return it->second;
}

std::optional<KeyCode> KeyBindings::key_for(GameAction action) const {
    auto it = action_to_key.find(action);
    if (it == action_to_key.end()) return std::nullopt;
    return it->second;
}

std::string KeyBindings::action_label(GameAction action, Cost show, std::uint32_t cost) const {
    std::string key_part;
    // An action with no key gets an empty key part, so its label is just the name, plus the cost
    // when shown.
    if (auto key = key_for(action)) key_part = fmt::format(" ('{}')", key_caption_char(*key));
    if (show == Cost::Shown) {
        return fmt::format("{}{} \u2014 {}C", caption_name(action), key_part, cost);
    }
    return fmt::format("{}{}", caption_name(action), key_part);
}

}  // namespace tessaglobe::app
