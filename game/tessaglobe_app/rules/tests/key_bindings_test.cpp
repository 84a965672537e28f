/*
 * Checks the default key table, the captions built from it, rebinding, and the single character a
 * key shows in a caption. A caption is the action's name, then the bound key in quotes when there
 * is one, then an em dash and a coin cost when the cost is shown. The two maps, key to action and
 * action to key, must stay mirrored after every bind.
 */
#include "game/tessaglobe_app/rules/key_bindings.h"

#include <gtest/gtest.h>

namespace tessaglobe::app {
namespace {

using zelkor::canvas::KeyCode;
using Cost = KeyBindings::Cost;

TEST(KeyBindings, DefaultKeysAndCaptions) {
    const KeyBindings bindings;
    struct Case {
        GameAction action;
        KeyCode key;
        std::string plain;
        std::string with_cost;
    };
    // Each case checks both lookups and both caption forms; a cost of 3 becomes an em dash
    // followed by 3C.
    const Case cases[] = {
        {GameAction::SwapEnds, KeyCode::KeyS, "Swap Ends ('S')", "Swap Ends ('S') \u2014 3C"},
        {GameAction::Reverse, KeyCode::KeyR, "Reverse ('R')", "Reverse ('R') \u2014 3C"},
        {GameAction::CycleForward, KeyCode::KeyW, "Cycle Fwd ('W')", "Cycle Fwd ('W') \u2014 3C"},
        {GameAction::CycleBackward, KeyCode::KeyQ, "Cycle Bwd ('Q')", "Cycle Bwd ('Q') \u2014 3C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings.action_for(c.key), c.action);
        EXPECT_EQ(bindings.key_for(c.action), c.key);
        EXPECT_EQ(bindings.action_label(c.action, Cost::Hidden), c.plain);
        EXPECT_EQ(bindings.action_label(c.action, Cost::Shown, 3), c.with_cost);
    }
    EXPECT_EQ(bindings.key_to_action.size(), 4u);
    // A key with no binding gives an empty result rather than an action.
    EXPECT_FALSE(bindings.action_for(KeyCode::KeyZ));
}

TEST(KeyBindings, RebindingMovesTheKeyAndKeepsTheMapsMirrored) {
    KeyBindings bindings;
    // Binding R to Swap Ends takes R away from Reverse and drops S from Swap Ends. Reverse then
    // has no key and its caption loses the quoted part, and each map shrinks from four entries to
    // three.
    bindings.bind(KeyCode::KeyR, GameAction::SwapEnds);
    EXPECT_EQ(bindings.action_label(GameAction::Reverse, Cost::Hidden), "Reverse");
    EXPECT_EQ(bindings.action_label(GameAction::Reverse, Cost::Shown, 6), "Reverse \u2014 6C");
    EXPECT_EQ(bindings.action_label(GameAction::SwapEnds, Cost::Hidden), "Swap Ends ('R')");
    EXPECT_FALSE(bindings.action_for(KeyCode::KeyS));
    EXPECT_EQ(bindings.key_to_action.size(), 3u);
    EXPECT_EQ(bindings.action_to_key.size(), 3u);
    for (const auto& [key, action] : bindings.key_to_action) {
        EXPECT_EQ(bindings.action_to_key.at(action), key);
    }

    const auto before = bindings.key_to_action;
    // Repeating the same bind leaves the maps unchanged.
    bindings.bind(KeyCode::KeyR, GameAction::SwapEnds);
    EXPECT_EQ(bindings.key_to_action, before);
}

TEST(KeyBindings, KeyCharactersOfDigitsLettersAndOthers) {
    struct Case {
        KeyCode key;
        char shown;
    };
    const Case cases[] = {
        {KeyCode::Digit0, '0'},  {KeyCode::Digit7, '7'},       {KeyCode::Digit9, '9'},
        {KeyCode::KeyA, 'A'},    {KeyCode::KeyZ, 'Z'},         {KeyCode::ArrowLeft, '?'},
        {KeyCode::Numpad7, '?'}, {KeyCode::Unidentified, '?'}, {static_cast<KeyCode>(255), '?'},
    };
    // Only digits and letters show their own character. Every other key, including a value outside
    // the enumeration, shows a question mark.
    for (const auto& c : cases) EXPECT_EQ(key_caption_char(c.key), c.shown);

    KeyBindings bindings;
    bindings.bind(KeyCode::Digit7, GameAction::Reverse);
    EXPECT_EQ(bindings.action_label(GameAction::Reverse, Cost::Hidden), "Reverse ('7')");
    // Moving Reverse to an arrow key frees digit 7; the caption keeps the quotes but shows '?'.
    bindings.bind(KeyCode::ArrowUp, GameAction::Reverse);
    EXPECT_EQ(bindings.action_label(GameAction::Reverse, Cost::Hidden), "Reverse ('?')");
    EXPECT_FALSE(bindings.action_for(KeyCode::Digit7));
}

}  // namespace
}  // namespace tessaglobe::app
