/*
 * Checks the key-code table and its helpers. Every code must have a distinct name that looks up
 * back to it. Letters, digits, numpad digits and F-keys must sit in consecutive runs that callers
 * can compute over. The tests also cover out-of-range bytes, names that must find nothing, the
 * exact modifier-key count, and the debug forms and equality of Modifiers and MouseButton.
 */
#include "zelkor/zelkor_canvas/commands/key_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelkor::canvas {
namespace {

TEST(KeyCode, EveryCodeRoundTripsThroughItsUniqueName) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < KEY_CODE_COUNT; ++i) {
        auto key = static_cast<KeyCode>(i);
        std::string_view name = key_code_name(key);
        EXPECT_FALSE(name.empty());
        // A repeated name would make the sorted binary search return only one of its codes, so the
        // other code would not round-trip.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
        // The loop starts at 0, so Unidentified must round-trip too.
        EXPECT_EQ(key_code_from_name(name), key) << name;
        EXPECT_EQ(debug(key), name);
    }
}

TEST(KeyCode, NamesFollowTheCodeValues) {
    struct Case {
        KeyCode key;
        std::string_view name;
    };
    const Case cases[] = {
        {KeyCode::KeyZ, "KeyZ"},       {KeyCode::ArrowLeft, "ArrowLeft"},
        {KeyCode::Equal, "Equal"},     {KeyCode::Minus, "Minus"},
        {KeyCode::Digit0, "Digit0"},   {KeyCode::Home, "Home"},
        {KeyCode::End, "End"},         {KeyCode::NumpadEnter, "NumpadEnter"},
        {KeyCode::Escape, "Escape"},   {KeyCode::F24, "F24"},
        {KeyCode::IntlYen, "IntlYen"}, {KeyCode::MetaLeft, "MetaLeft"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key_code_name(c.key), c.name);
        EXPECT_EQ(key_code_from_name(c.name), c.key);
    }
}

TEST(KeyCode, LetterDigitAndFunctionKeysAreConsecutive) {
    for (int i = 0; i < 26; ++i) {
        // KeyA plus 25 must be KeyZ. The expected name is built by adding the same offset to 'A'.
        auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + i);
        EXPECT_EQ(key_code_name(key), std::string("Key") + static_cast<char>('A' + i));
    }
    for (int i = 0; i < 10; ++i) {
        auto digit = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + i);
        EXPECT_EQ(key_code_name(digit), "Digit" + std::to_string(i));
        auto numpad = static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad0) + i);
        EXPECT_EQ(key_code_name(numpad), "Numpad" + std::to_string(i));
    }
    for (int i = 0; i < 24; ++i) {
        auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i);
        // F1 plus i is named F(i+1), so i = 23 gives F24.
        EXPECT_EQ(key_code_name(key), "F" + std::to_string(i + 1));
    }
}

TEST(KeyCode, BytesOutsideTheListReadAsUnidentified) {
    // The range runs from the first value past the list up to 255, covering every remaining value
    // a one-byte KeyCode can hold.
    for (std::size_t i = KEY_CODE_COUNT; i < 256; ++i) {
        EXPECT_EQ(key_code_name(static_cast<KeyCode>(i)), "Unidentified");
        EXPECT_FALSE(is_modifier_key(static_cast<KeyCode>(i)));
    }
}

TEST(KeyCode, HostileNamesFindNothing) {
    // These cover case changes, spaces at either end, a prefix and an extension of a real name, a
    // trailing NUL, bytes outside the names' characters, a 1,048,576-character name and a whole
    // chord text.
    const std::string cases[] = {
        "",
        "keyz",
        "KEYZ",
        " KeyZ",
        "KeyZ ",
        "Key",
        "KeyZZ",
        std::string("KeyZ\0", 5),
        "\xff\xfe",
        "Key\xc3",
        std::string(1 << 20, 'K'),
        "Cmd+KeyZ",
    };
    for (const auto& name : cases) {
        // substr keeps the failure message short for the huge case.
        EXPECT_EQ(key_code_from_name(name), std::nullopt) << name.substr(0, 20);
    }
}

TEST(KeyCode, TheEightModifierKeys) {
    int count = 0;
    for (std::size_t i = 0; i < KEY_CODE_COUNT; ++i) {
        // Counting over the whole list proves that no key beyond the eight switch cases is treated
        // as a modifier.
        count += is_modifier_key(static_cast<KeyCode>(i)) ? 1 : 0;
    }
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(is_modifier_key(KeyCode::ShiftRight));
    EXPECT_TRUE(is_modifier_key(KeyCode::MetaLeft));
    EXPECT_FALSE(is_modifier_key(KeyCode::CapsLock));
    EXPECT_FALSE(is_modifier_key(KeyCode::KeyA));
}

TEST(Modifiers, DebugFormAndEquality) {
    Modifiers chord{.shift = true, .cmd = true};
    EXPECT_EQ(debug(chord), "Modifiers { shift: true, ctrl: false, alt: false, cmd: true }");
    EXPECT_TRUE(chord.any());
    EXPECT_FALSE(Modifiers{}.any());
    // The two sets differ only in shift, so equality must compare every flag.
    EXPECT_NE(chord, (Modifiers{.cmd = true}));
}

TEST(MouseButton, KindsCodesAndDebugForms) {
    struct Case {
        MouseButton button;
        const char* debug_form;
    };
    const Case cases[] = {
        {MouseButton::left(), "Left"},
        {MouseButton::right(), "Right"},
        {MouseButton::middle(), "Middle"},
        {MouseButton::back(), "Back"},
        {MouseButton::forward(), "Forward"},
        {MouseButton::other(7), "Other(7)"},
        {MouseButton::other(65535), "Other(65535)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug(c.button), c.debug_form);
    }
    // A default-constructed button must equal left().
    EXPECT_EQ(MouseButton(), MouseButton::left());
    EXPECT_EQ(MouseButton::other(3), MouseButton::other(3));
    EXPECT_NE(MouseButton::other(3), MouseButton::other(4));
    // Other(0) is a button of its own, not the left one.
    EXPECT_NE(MouseButton::other(0), MouseButton::left());
    EXPECT_EQ(MouseButton::other(9).other_code(), 9);
}

}  // namespace
}  // namespace zelkor::canvas
