/*
 * Tests the translator that turns SDL events into view events: key codes and modifiers, typed and
 * composed text, wheel deltas, mouse buttons, one-finger mouse emulation and UTF-8 decoding. The
 * helpers build zeroed SDL_Events with only the fields a case needs. Each test feeds them, in
 * order, through a single InputTranslator that keeps held modifiers, the last cursor position and
 * the active touch between calls. The order of feeds is therefore part of each case.
 */
#include "zelkor/zelkor_canvas/platform/input_translation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas::platform {
namespace {

// Only the scancode and the pressed state are set; the modifier field stays zero. Any shift or cmd
// seen later therefore comes from modifier keys the translator saw earlier, not from this event.
SDL_Event key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Copies at most one byte fewer than the buffer holds, so the zeroed last byte always ends the
// string. Editing text goes into the edit member, because SDL_TEXTEDITING is read from there.
SDL_Event text(Uint32 type, const char* chars) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT) {
        std::strncpy(e.text.text, chars, sizeof(e.text.text) - 1);
    } else {
        std::strncpy(e.edit.text, chars, sizeof(e.edit.text) - 1);
    }
    return e;
}

// `which` stays 0, not SDL_TOUCH_MOUSEID, so the translator treats this as a real mouse.
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button(Uint32 type, Uint8 which_button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which_button;
    return e;
}

// Finger coordinates are normalized to 0..1 and scaled by the translator; the fixed pressure lets
// the touch test check that it is passed through.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 0.5f;
    return e;
}

// The touch test fixes how the last two values are used: a finger at x 0.2 lands at 200 and one at
// y 0.5 lands at 250.
const WindowMetrics METRICS{1.0f, 1000.0f, 500.0f};

// Each test gets a fresh translator, so no state leaks between tests while feeds within one test
// share it.
class InputTranslation : public ::testing::Test {
protected:
    std::vector<ViewEvent> feed(const SDL_Event& event) {
        return translator.translate(event, METRICS);
    }
    InputTranslator translator;
};

TEST_F(InputTranslation, ScancodesMapThroughOneTable) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, KeyCode::KeyA},
        {SDL_SCANCODE_Z, KeyCode::KeyZ},
        {SDL_SCANCODE_1, KeyCode::Digit1},
        {SDL_SCANCODE_0, KeyCode::Digit0},
        {SDL_SCANCODE_F1, KeyCode::F1},
        {SDL_SCANCODE_F24, KeyCode::F24},
        {SDL_SCANCODE_KP_0, KeyCode::Numpad0},
        {SDL_SCANCODE_KP_9, KeyCode::Numpad9},
        {SDL_SCANCODE_LEFT, KeyCode::ArrowLeft},
        {SDL_SCANCODE_RETURN, KeyCode::Enter},
        {SDL_SCANCODE_EQUALS, KeyCode::Equal},
        {SDL_SCANCODE_MINUS, KeyCode::Minus},
        {SDL_SCANCODE_GRAVE, KeyCode::Backquote},
        {SDL_SCANCODE_HOME, KeyCode::Home},
        {SDL_SCANCODE_LGUI, KeyCode::MetaLeft},
        {SDL_SCANCODE_UNKNOWN, KeyCode::Unidentified},
        {SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_code_from_scancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    }
}

TEST_F(InputTranslation, ModifierKeysAloneMakeNoKeyEventsButAreCarried) {
    EXPECT_TRUE(feed(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT)).empty());
    EXPECT_TRUE(feed(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT)).empty());
    // Left shift was released, but right shift is still down, so the following B must report
    // shift.
    EXPECT_TRUE(feed(key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT)).empty());
    auto events = feed(key(SDL_KEYDOWN, SDL_SCANCODE_B));
    ASSERT_EQ(events.size(), 1u);
    const auto& down = std::get<view_event::KeyDown>(events[0]);
    EXPECT_EQ(down.key, KeyCode::KeyB);
    EXPECT_TRUE(down.shift);
    EXPECT_FALSE(down.cmd);
    // An unknown key has no code and makes no event.
    EXPECT_TRUE(feed(key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN)).empty());
    // Releasing the key is reported with the modifiers still held.
    events = feed(key(SDL_KEYUP, SDL_SCANCODE_B));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::get<view_event::KeyUp>(events[0]).shift);
}

#if !defined(__APPLE__)
// Off Apple platforms, Ctrl counts as the chord modifier (cmd) for keys, while a mouse press still
// reports it as ctrl.
TEST_F(InputTranslation, ControlIsTheChordModifierForKeysAndStaysControlForTheMouse) {
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL));
    auto events = feed(key(SDL_KEYDOWN, SDL_SCANCODE_Q));
    ASSERT_EQ(events.size(), 1u);
    const auto& q = std::get<view_event::KeyDown>(events[0]);
    EXPECT_TRUE(q.cmd);
    EXPECT_FALSE(q.ctrl);

    events = feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    ASSERT_EQ(events.size(), 1u);
    const auto& press = std::get<view_event::MouseDown>(events[0]);
    EXPECT_TRUE(press.ctrl);
    EXPECT_FALSE(press.cmd);
}
#endif

TEST_F(InputTranslation, TextFollowsItsKeyPressUnlessTheChordModifierIsHeld) {
    auto events = feed(key(SDL_KEYDOWN, SDL_SCANCODE_A));
    ASSERT_EQ(events.size(), 1u);
    events = feed(text(SDL_TEXTINPUT, "a"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<view_event::CharacterInput>(events[0]).character, U'a');

    // Control characters never become text.
    EXPECT_TRUE(feed(text(SDL_TEXTINPUT, "\x7f")).empty());
    // The two-byte sequence decodes to one character, and the trailing tab is dropped as a control
    // character, leaving one event.
    events = feed(text(SDL_TEXTINPUT, "\xc3\xa9\t"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<view_event::CharacterInput>(events[0]).character, U'\u00e9');

    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL));
    events = feed(key(SDL_KEYDOWN, SDL_SCANCODE_A));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<view_event::KeyDown>(events[0]));
    // With Ctrl held on the A press, the text that follows belongs to a chord and is swallowed.
    EXPECT_TRUE(feed(text(SDL_TEXTINPUT, "a")).empty());
}

TEST_F(InputTranslation, InputMethodCommitSendsEveryCharacterInOrder) {
    log::Capture capture;
    // Preedit only logs; nothing reaches the view until the composition is committed.
    EXPECT_TRUE(feed(text(SDL_TEXTEDITING, "ni")).empty());
    EXPECT_TRUE(capture.contains("[IME] Preedit (composition): text=\"ni\""));
    // The 7-byte commit holds three code points, and each becomes its own CharacterInput in order.
    auto events = feed(text(SDL_TEXTINPUT, "\xe4\xbd\xa0\xe5\xa5\xbd!"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<view_event::CharacterInput>(events[0]).character, U'\u4f60');
    EXPECT_EQ(std::get<view_event::CharacterInput>(events[1]).character, U'\u597d');
    EXPECT_EQ(std::get<view_event::CharacterInput>(events[2]).character, U'!');
    EXPECT_TRUE(capture.contains("[IME] Commit text: \"你好!\" (len=7)"));
    EXPECT_TRUE(capture.contains("[IME] Sending CharacterInput event for char: '你'"));
    // The composition is over: the next text is a key's own again.
    EXPECT_TRUE(feed(text(SDL_TEXTINPUT, "\x01")).empty());
}

TEST_F(InputTranslation, WheelDeltasInLinesAndPixelsPointDownForAwayFromTheUser) {
    // Line deltas negate y only: 3 lines up becomes -3, while x passes through unchanged.
    EXPECT_FLOAT_EQ(wheel_from_lines(0.0f, 3.0f).delta_y, -3.0f);
    EXPECT_FLOAT_EQ(wheel_from_lines(2.0f, 0.0f).delta_x, 2.0f);
    // The expected values fit pixels divided by 20 times the third argument: 40/(20·2)=1, negated
    // to -1 for y, and 60/(20·1.5)=2 for x.
    EXPECT_FLOAT_EQ(wheel_from_pixels(0.0f, 40.0f, 2.0f).delta_y, -1.0f);
    EXPECT_FLOAT_EQ(wheel_from_pixels(60.0f, 0.0f, 1.5f).delta_x, 2.0f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 3;
    wheel.wheel.preciseY = 3.0f;
    auto events = feed(wheel);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(std::get<view_event::MouseWheel>(events[0]).delta_y, -3.0f);
    // A "natural scrolling" device reports flipped values.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    events = feed(wheel);
    EXPECT_FLOAT_EQ(std::get<view_event::MouseWheel>(events[0]).delta_y, 3.0f);
}

TEST_F(InputTranslation, MouseButtonsUseTheLastCursorPosition) {
    // Before any motion the remembered cursor is at the origin, and presses use it.
    auto events = feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<view_event::MouseDown>(events[0]).x, 0.0f);
    EXPECT_EQ(std::get<view_event::MouseDown>(events[0]).y, 0.0f);

    events = feed(motion(120, 45));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<view_event::MouseMove>(events[0]).x, 120.0f);
    // X1 maps to the back button, and the release takes its position from the last motion, not
    // from the button event.
    events = feed(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1));
    const auto& up = std::get<view_event::MouseUp>(events[0]);
    EXPECT_EQ(up.button, MouseButton::back());
    EXPECT_EQ(up.x, 120.0f);
    EXPECT_EQ(up.y, 45.0f);
    // Button numbers with no name are kept as other(n) rather than dropped.
    EXPECT_EQ(std::get<view_event::MouseDown>(feed(button(SDL_MOUSEBUTTONDOWN, 9))[0]).button,
              MouseButton::other(9));

    // SDL's own touch emulation is ignored: touches are emulated here.
    SDL_Event emulated = motion(5, 5);
    // Motion tagged as SDL's touch mouse is ignored, since this translator emulates the mouse from
    // finger events itself.
    emulated.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(feed(emulated).empty());
}

TEST_F(InputTranslation, OneTouchIsEmulatedAsTheMouseWithAClickThreshold) {
    struct Case {
        float end_offset;  // logical pixels to the right of the start
        bool clicks;
    };
    // Offsets of 8 and 10 still click and 12 does not, so the click threshold admits a movement of
    // 10 logical pixels.
    for (const Case c : {Case{8.0f, true}, Case{10.0f, true}, Case{12.0f, false}}) {
        InputTranslator t;
        const float x0 = 0.2f;  // 200 logical pixels
        auto events = t.translate(finger(SDL_FINGERDOWN, 7, x0, 0.5f), METRICS);
        // The first finger yields a Touch event and then a left MouseDown with no modifiers.
        ASSERT_EQ(events.size(), 2u);
        const auto& touch = std::get<view_event::Touch>(events[0]);
        EXPECT_EQ(touch.phase, TouchPhase::Started);
        EXPECT_FLOAT_EQ(touch.x, 200.0f);
        EXPECT_FLOAT_EQ(touch.y, 250.0f);
        EXPECT_EQ(touch.pressure, std::optional<float>(0.5f));
        const auto& down = std::get<view_event::MouseDown>(events[1]);
        EXPECT_EQ(down.button, MouseButton::left());
        EXPECT_FALSE(down.ctrl || down.shift || down.alt || down.cmd);

        // A second finger is reported as a touch only.
        EXPECT_EQ(t.translate(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), METRICS).size(), 1u);
        EXPECT_EQ(t.translate(finger(SDL_FINGERMOTION, 8, 0.8f, 0.9f), METRICS).size(), 1u);

        // The end position is converted back to normalized form, for example (200+8)/1000 = 0.208.
        const float x1 = (200.0f + c.end_offset) / 1000.0f;
        events = t.translate(finger(SDL_FINGERMOTION, 7, x1, 0.5f), METRICS);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<view_event::MouseMove>(events[1]));
        events = t.translate(finger(SDL_FINGERUP, 7, x1, 0.5f), METRICS);
        // Lifting the finger gives Touch and MouseUp, plus Click only when the movement stayed
        // within the threshold.
        ASSERT_EQ(events.size(), c.clicks ? 3u : 2u) << c.end_offset;
        EXPECT_TRUE(std::holds_alternative<view_event::MouseUp>(events[1]));
        if (c.clicks) {
            EXPECT_TRUE(std::holds_alternative<view_event::Click>(events[2]));
        }
        // After the lift no touch is active, and the cursor stays where the finger ended.
        EXPECT_FALSE(t.state().touch.has_value());
        EXPECT_NEAR(t.state().cursor_x, 200.0f + c.end_offset, 1e-3);
    }
}

TEST_F(InputTranslation, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              (std::vector<char32_t>{U'a', U'\uFFFD', U'b'}));
    // A truncated sequence is one broken character, not one per byte.
    EXPECT_EQ(decode_utf8("\xe4\xbd"), (std::vector<char32_t>{U'\uFFFD'}));
    EXPECT_EQ(decode_utf8("\xe4\xbd!"), (std::vector<char32_t>{U'\uFFFD', U'!'}));
    // Unlike a truncated sequence, each of these bytes becomes its own replacement character.
    EXPECT_EQ(decode_utf8("\xed\xa0\x80"),  // a surrogate
              (std::vector<char32_t>{U'\uFFFD', U'\uFFFD', U'\uFFFD'}));
    // This overlong two-byte form is rejected byte by byte, giving two replacements.
    EXPECT_EQ(decode_utf8("\xc0\xaf"), (std::vector<char32_t>{U'\uFFFD', U'\uFFFD'}));
    // A valid four-byte sequence decodes to a single code point above U+FFFF.
    EXPECT_EQ(decode_utf8("\xf0\x9f\x98\x80"), (std::vector<char32_t>{U'\U0001F600'}));
}

}  // namespace
}  // namespace zelkor::canvas::platform
