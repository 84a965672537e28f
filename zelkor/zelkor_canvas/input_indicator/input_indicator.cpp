/*
 * Keeps the state behind an on-screen input indicator and paints it: a mouse panel showing held
 * buttons, wheel glow and modifier keys, and a stack of fading badges for clicks, scrolls and key
 * presses. observe_event updates the mouse state and the notification list as events arrive, then
 * bumps a counter signal. tick removes notifications that have fully faded, ends the wheel glow,
 * and bumps the counter while anything is still visible. init ties that counter to a structural
 * effect that creates the overlay view once, and each bump paints it again. The overlay's view
 * state calls paint, which reads the on/off switches afresh and draws only the enabled parts.
 */
#include "zelkor/zelkor_canvas/input_indicator/input_indicator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/font_config.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

using std::chrono::nanoseconds;

// How long the wheel stays lit after the last wheel event; the glow fades linearly over this span.
constexpr nanoseconds WHEEL_GLOW = std::chrono::milliseconds(300);

// The semi-transparent accent fill for held buttons and held modifier-free mouse buttons.
const Color ACCENT_HELD{0.2f, 0.55f, 1.0f, 0.6f};
// Fully transparent; it is passed where the renderer wants border and shadow colours so that
// neither shows.
const Color NO_COLOR{0.0f, 0.0f, 0.0f, 0.0f};

// Converts nanoseconds to float seconds, e.g. 300 ms gives 0.3.
float seconds_of(nanoseconds d) {
    return static_cast<float>(d.count()) / 1e9f;
}

ModifierSnapshot snapshot_of(const view_event::MouseButtonEvent& e) {
    return {e.shift, e.ctrl, e.alt, e.cmd};
}

ModifierSnapshot snapshot_of(const view_event::KeyEvent& e) {
    return {e.shift, e.ctrl, e.alt, e.cmd};
}

// A rounded rectangle with one radius at every corner, no border and no shadow.
void rounded(ImmediateRenderer& r, Color fill, float x, float y, float w, float h, float radius) {
    r.draw_rect_with_custom_corners(fill, NO_COLOR, NO_COLOR, x, y, w, h, radius, radius, radius,
                                    radius, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// A default font configuration with only the size changed.
FontConfig font_of_size(float size) {
    FontConfig font;
    font.size = size;
    return font;
}

}  // namespace

// ---- Configuration and notifications ----

std::string ModifierSnapshot::prefix_string() const {
    // Symbols are appended in the fixed order ctrl, alt, shift, cmd, so ctrl with shift gives "⌃⇧"
    // whichever key went down first.
    std::string prefix;
    if (ctrl) prefix += "⌃";
    if (alt) prefix += "⌥";
    if (shift) prefix += "⇧";
    if (cmd) prefix += "⌘";
    return prefix;
}

// The fade is quadratic. With hold 1 s and fade 500 ms, 1.25 s after release gives x = 0.5 and
// opacity 0.75, and at 1.5 s the opacity reaches 0.
float Notification::opacity(Instant now, nanoseconds hold, nanoseconds fade) const {
    Instant reference;
    if (const auto* key = std::get_if<KeyNotification>(&kind)) {
        // A key that is still held never fades, however long ago it went down.
        if (!key->released_at) return 1.0f;
        reference = *key->released_at;
    } else {
        reference = std::get<MouseNotification>(kind).released_at;
    }
    // A reference later than now counts as zero elapsed time rather than a negative span.
    const nanoseconds elapsed = now > reference ? now - reference : nanoseconds(0);
    if (elapsed < hold) return 1.0f;
    const nanoseconds rest = elapsed - hold;
    if (rest >= fade) return 0.0f;
    const float x = seconds_of(rest) / seconds_of(fade);
    return 1.0f - x * x;
}

// Keys show their modifier symbols joined straight to the key text, e.g. "⌃C"; mouse entries join
// them with '+', e.g. "⌘+Click".
std::string Notification::label() const {
    if (const auto* key = std::get_if<KeyNotification>(&kind)) {
        return key->modifiers.prefix_string() + key->text;
    }
    const auto& mouse = std::get<MouseNotification>(kind);
    std::string text;
    if (mouse.kind == MouseNotificationKind::Scroll) {
        text = mouse.scroll_up ? "Scroll ↑" : "Scroll ↓";
    } else {
        switch (mouse.button) {
            case 0:
                text = "Click";
                break;
            case 1:
                text = "Right Click";
                break;
            case 2:
                text = "Middle Click";
                break;
            // Codes 3 and above, including the 5 + n codes of other buttons, show as their number,
            // e.g. "Button 3".
            default:
                text = fmt::format("Button {}", mouse.button);
        }
    }
    const std::string prefix = mouse.modifiers.prefix_string();
    return prefix.empty() ? text : fmt::format("{}+{}", prefix, text);
}

// Codes 0–4 follow Left, Right, Middle, Back and Forward, matching the labels in
// Notification::label.
std::uint32_t mouse_button_code(const MouseButton& button) {
    switch (button.kind()) {
        case MouseButton::Kind::Left:
            return 0;
        case MouseButton::Kind::Right:
            return 1;
        case MouseButton::Kind::Middle:
            return 2;
        case MouseButton::Kind::Back:
            return 3;
        case MouseButton::Kind::Forward:
            return 4;
        case MouseButton::Kind::Other:
            break;
    }
    // Other buttons start at 5 so they never collide with the named ones: other_code 0 gives 5.
    return 5u + button.other_code();
}

std::string key_display_string(KeyCode key) {
    static const std::array<std::pair<std::string_view, std::string_view>, 25> SYMBOLS{{
        {"Backquote", "`"}, {"Backslash", "\\"}, {"BracketLeft", "["}, {"BracketRight", "]"},
        {"Comma", ","},     {"Equal", "="},      {"Minus", "-"},       {"Period", "."},
        {"Quote", "'"},     {"Semicolon", ";"},  {"Slash", "/"},       {"Backspace", "⌫"},
        {"Enter", "↩"},     {"Space", "␣"},      {"Tab", "⇥"},         {"Delete", "⌦"},
        {"Escape", "⎋"},    {"End", "End"},      {"Home", "Home"},     {"PageDown", "PgDn"},
        {"PageUp", "PgUp"}, {"ArrowDown", "↓"},  {"ArrowLeft", "←"},   {"ArrowRight", "→"},
        {"ArrowUp", "↑"},
    }};
    // Punctuation and editing keys are looked up by name in the table, with a linear scan over its
    // 25 entries.
    const std::string_view name = key_code_name(key);
    for (const auto& [code, text] : SYMBOLS) {
        if (code == name) return std::string(text);
    }
    // Letter and digit codes lose their prefix, so "KeyA" gives "A" and "Digit7" gives "7"; the
    // length checks keep longer names from being cut.
    if (name.size() == 4 && name.starts_with("Key")) return std::string(name.substr(3));
    if (name.size() == 6 && name.starts_with("Digit")) return std::string(name.substr(5));
    // F1 … F12 show as their names, and so does every other key.
    return std::string(name);
}

// ---- Manager ----

IndicatorSwitches read_indicator_switches() {
    // The switches are read on every call, so a change takes effect at the next event or paint.
    const std::optional<InputIndicatorState> state = input_indicator_state();
    // Without an indicator state, every switch takes the default of IndicatorSwitches.
    if (!state) return {};
    return {state->show_mouse.get(), state->show_modifiers.get(), state->show_keys.get(),
            state->show_clicks.get()};
}

// The trigger starts at 0 and only ever counts up.
InputIndicatorManager::InputIndicatorManager(InputIndicatorConfig config, Clock clock)
    : config_(config),
      clock_(std::move(clock)),
      trigger_(reactive::create_signal<std::uint64_t>(0)) {}

void InputIndicatorManager::bump_trigger() {
    // Reading untracked keeps a caller that runs inside an effect from subscribing to the trigger
    // it is changing.
    trigger_.set(trigger_.get_untracked() + 1);
}

void InputIndicatorManager::trim_notifications() {
    // Drops the oldest entries from the front and keeps the newest max_notifications. With a limit
    // of 5 and 7 entries, the first 2 go; a limit of 0 empties the list.
    auto list = notifications_.borrow_mut();
    if (list->size() > config_.max_notifications) {
        list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(
                                                       list->size() - config_.max_notifications));
    }
}

std::vector<Notification> InputIndicatorManager::notifications() const {
    // Returns a copy, so callers can keep it while events go on changing the list.
    return notifications_.get();
}

void InputIndicatorManager::push_notification(Notification notification) {
    notifications_.borrow_mut()->push_back(std::move(notification));
    trim_notifications();
}

void InputIndicatorManager::observe_event(const ViewEvent& event) {
    // One timestamp serves the whole event, so all of a notification's time fields agree.
    const Instant at = now();
    if (const auto* down = std::get_if<view_event::MouseDown>(&event)) {
        auto mouse = mouse_.borrow_mut();
        // Every button and key event refreshes the modifier snapshot that the panel shows.
        mouse->modifiers = snapshot_of(*down);
        switch (down->button.kind()) {
            case MouseButton::Kind::Left:
                mouse->left_held = true;
                break;
            case MouseButton::Kind::Right:
                mouse->right_held = true;
                break;
            case MouseButton::Kind::Middle:
                mouse->middle_held = true;
                break;
            // Back, forward and other buttons have no place on the mouse drawing.
            default:
                break;
        }
    } else if (const auto* up = std::get_if<view_event::MouseUp>(&event)) {
        {
            // Scoped so the mutable borrow of the mouse state ends before the switches are read
            // and a notification is pushed.
            auto mouse = mouse_.borrow_mut();
            mouse->modifiers = snapshot_of(*up);
            switch (up->button.kind()) {
                case MouseButton::Kind::Left:
                    mouse->left_held = false;
                    break;
                case MouseButton::Kind::Right:
                    mouse->right_held = false;
                    break;
                case MouseButton::Kind::Middle:
                    mouse->middle_held = false;
                    break;
                default:
                    break;
            }
        }
        if (read_indicator_switches().clicks) {
            // The badge is made when the button is released, with every time field set to now, so
            // its hold starts at once; a press alone adds no badge.
            push_notification({MouseNotification{at, at, MouseNotificationKind::Click, false,
                                                 mouse_button_code(up->button), snapshot_of(*up)}});
        }
    } else if (const auto* wheel = std::get_if<view_event::MouseWheel>(&event)) {
        // A wheel event takes the modifiers last recorded from a button or key event.
        ModifierSnapshot modifiers;
        {
            auto mouse = mouse_.borrow_mut();
            mouse->last_wheel_at = at;
            modifiers = mouse->modifiers;
        }
        if (read_indicator_switches().clicks) {
            push_notification({MouseNotification{at, at, MouseNotificationKind::Scroll,
                                                 wheel->delta_y > 0.0f, 0, modifiers}});
        }
    } else if (const auto* key_down = std::get_if<view_event::KeyDown>(&event)) {
        // Modifier keys update the snapshot but are kept out of the badges, which show them as a
        // prefix instead.
        mouse_.borrow_mut()->modifiers = snapshot_of(*key_down);
        if (read_indicator_switches().keys && !is_modifier_key(key_down->key)) {
            bool held = false;
            // A key counts as held while any of its notifications has no release time.
            for (const Notification& n : *notifications_.borrow()) {
                const auto* key = std::get_if<KeyNotification>(&n.kind);
                if (key && key->key == key_down->key && !key->released_at) held = true;
            }
            // Auto-repeat of a held key adds nothing.
            if (!held) {
                push_notification(
                    {KeyNotification{key_display_string(key_down->key), at, std::nullopt,
                                     snapshot_of(*key_down), key_down->key}});
            }
        }
    } else if (const auto* key_up = std::get_if<view_event::KeyUp>(&event)) {
        mouse_.borrow_mut()->modifiers = snapshot_of(*key_up);
        // Releasing a non-modifier key starts the fade of its newest unreleased badge, whether or
        // not key badges are switched on. A release that finds no such badge, e.g. one already
        // trimmed away, changes nothing.
        if (!is_modifier_key(key_up->key)) {
            auto list = notifications_.borrow_mut();
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                auto* key = std::get_if<KeyNotification>(&it->kind);
                if (key && key->key == key_up->key && !key->released_at) {
                    key->released_at = at;
                    break;
                }
            }
        }
    } else {
        // Any other event leaves the trigger alone, so it causes no repaint.
        return;
    }
    // One bump per handled event makes the overlay effect run and paint again.
    bump_trigger();
}

void InputIndicatorManager::tick() {
    const Instant at = now();
    bool dropped = false;
    bool visible = false;
    {
        auto list = notifications_.borrow_mut();
        const std::size_t before = list->size();
        // Removes notifications that have fully faded; held keys stay, since their opacity is 1.
        std::erase_if(*list, [&](const Notification& n) {
            return n.opacity(at, config_.hold_duration, config_.fade_duration) <= 0.0f;
        });
        dropped = list->size() != before;
        // Anything still above zero opacity keeps the bumps coming, so a fade in progress is
        // repainted on each tick.
        for (const Notification& n : *list) {
            if (n.opacity(at, config_.hold_duration, config_.fade_duration) > 0.0f) visible = true;
        }
    }
    {
        auto mouse = mouse_.borrow_mut();
        // After 300 ms without a wheel event, the glow state is cleared.
        if (mouse->last_wheel_at && at - *mouse->last_wheel_at > WHEEL_GLOW) {
            mouse->last_wheel_at.reset();
        }
        // The wheel's glow fades by the clock alone.
        if (mouse->last_wheel_at) base::request_animation_frame();
    }
    // With nothing visible and nothing removed the trigger is left alone, so an idle indicator
    // causes no repaints.
    if (visible || dropped) bump_trigger();
}

void InputIndicatorManager::init(const std::shared_ptr<InputIndicatorManager>& manager) {
    // Every bump of the trigger runs this again, so the overlay is painted again. It gets no
    // bounds of its own: a floating view is laid out over the whole window by every layout pass,
    // so it covers the window at its new size right after a resize. Bounds set here would pin it
    // to the size the root had before that frame's layout, until the next click or key.
    reactive::create_structural_effect_with_deps({manager->trigger_.id()}, [manager] {
        reactive::suspend_effect([&] {
            (void)manager->trigger_.get();
            // The overlay is created on the first run only; later runs find its id already set.
            if (!manager->overlay_.get()) {
                const ViewId id = create_overlay_on_layer_in_effect(
                    InputIndicatorView(manager), Layer::InputIndicator, DISMISS_NONE);
                // The overlay is made mouse-transparent so it does not catch pointer input meant
                // for the views below.
                set_mouse_transparent_in_effect(id, true);
                manager->overlay_.set(id);
            }
        });
    });
}

// ---- Painting ----

void InputIndicatorManager::paint(ImmediateRenderer& renderer, const Rect& area,
                                  std::uint32_t viewport_width,
                                  std::uint32_t viewport_height) const {
    // The switches are read once per paint, so both parts see the same settings.
    const IndicatorSwitches on = read_indicator_switches();
    const Instant at = now();
    // Each part is skipped entirely when its switches are off.
    if (on.mouse || on.modifiers) {
        paint_mouse_panel(renderer, area, on, at, viewport_width, viewport_height);
    }
    if (on.keys || on.clicks) {
        paint_notification_region(renderer, area, at, viewport_width, viewport_height);
    }
}

void InputIndicatorManager::paint_mouse_panel(ImmediateRenderer& renderer, const Rect& area,
                                              const IndicatorSwitches& on, Instant at,
                                              std::uint32_t viewport_width,
                                              std::uint32_t viewport_height) const {
    // A copy, so no borrow is held while drawing.
    const IndicatorMouseState mouse = mouse_.get();
    const float key = config_.modifier_key_size;
    const float gap = config_.modifier_key_gap;
    const float w = config_.mouse_width;
    const float h = config_.mouse_height;
    // Four key caps with three gaps between them; key 20 and gap 4 give 92.
    const float bar_width = 4.0f * key + 3.0f * gap;
    // The mouse width counts even when the mouse itself is off.
    const float panel_width = on.modifiers ? std::max(bar_width, w) : w;
    // The mouse height plus, when both parts show, an 8-pixel gap and one key row; when the mouse
    // is off, just one key row.
    const float panel_height =
        (on.mouse ? h : 0.0f) + (on.modifiers ? (on.mouse ? 8.0f : 0.0f) + key : 0.0f);
    const float m = config_.margin;
    const bool left = config_.mouse_corner == ScreenCorner::TopLeft ||
                      config_.mouse_corner == ScreenCorner::BottomLeft;
    const bool top = config_.mouse_corner == ScreenCorner::TopLeft ||
                     config_.mouse_corner == ScreenCorner::TopRight;
    // The panel sits `margin` pixels in from both edges of the chosen corner.
    const float px = left ? area.x + m : area.x + area.width - m - panel_width;
    const float py = top ? area.y + m : area.y + area.height - m - panel_height;

    if (on.mouse) {
        // The mouse body is centred horizontally when the modifier bar is wider than it.
        const float mx = px + (panel_width - w) / 2.0f;
        const float my = py;
        const float r = 0.35f * w;
        renderer.draw_rect_with_custom_corners(
            {0.15f, 0.15f, 0.15f, 0.75f}, {0.4f, 0.4f, 0.4f, 0.6f}, {0.0f, 0.0f, 0.0f, 0.3f}, mx,
            my, w, h, r, r, r, r, 1.0f, 0.0f, 2.0f, 8.0f, 0.0f);
        if (mouse.left_held) {
            // The held-button highlights fill the upper 40 % of each half, inset 2 pixels at the
            // outer edges and 1 pixel from the centre line.
            rounded(renderer, ACCENT_HELD, mx + 2.0f, my + 2.0f, w / 2.0f - 3.0f, 0.4f * h - 4.0f,
                    0.25f * w);
        }
        if (mouse.right_held) {
            rounded(renderer, ACCENT_HELD, mx + w / 2.0f + 1.0f, my + 2.0f, w / 2.0f - 3.0f,
                    0.4f * h - 4.0f, 0.25f * w);
        }
        // A 1-pixel divider runs down the middle between the two buttons.
        rounded(renderer, {0.5f, 0.5f, 0.5f, 0.5f}, mx + w / 2.0f - 0.5f, my + 4.0f, 1.0f,
                0.4f * h - 8.0f, 0.0f);
        Color wheel{0.4f, 0.4f, 0.4f, 0.3f};
        if (mouse.last_wheel_at) {
            const nanoseconds since =
                at > *mouse.last_wheel_at ? at - *mouse.last_wheel_at : nanoseconds(0);
            if (since < WHEEL_GLOW) {
                // The glow fades linearly from full to none over WHEEL_GLOW; 150 ms after a wheel
                // event a = 0.5 and the glow alpha is 0.35.
                const float a = 1.0f - seconds_of(since) / seconds_of(WHEEL_GLOW);
                if (a > 0.01f) wheel = {0.2f, 0.55f, 1.0f, 0.7f * a};
            }
        }
        // An 8 × 6 wheel, centred horizontally just below the button area.
        const float wx = mx + (w - 8.0f) / 2.0f;
        const float wy = my + 0.4f * h;
        rounded(renderer, wheel, wx, wy, 8.0f, 6.0f, 3.0f);
        // A held middle button is drawn over the wheel, whether or not the wheel is glowing.
        if (mouse.middle_held) rounded(renderer, ACCENT_HELD, wx, wy, 8.0f, 6.0f, 3.0f);
    }

    if (on.modifiers) {
        const float bx = px + (panel_width - bar_width) / 2.0f;
        const float by = py + (on.mouse ? h + 8.0f : 0.0f);
        // The caps run shift, ctrl, alt, cmd from left to right, unlike the ctrl, alt, shift, cmd
        // order of badge prefixes.
        const std::array<std::pair<const char*, bool>, 4> caps{{{"⇧", mouse.modifiers.shift},
                                                                {"⌃", mouse.modifiers.ctrl},
                                                                {"⌥", mouse.modifiers.alt},
                                                                {"⌘", mouse.modifiers.cmd}}};
        const float s = 0.55f * key;
        for (std::size_t i = 0; i < caps.size(); ++i) {
            const float cx = bx + static_cast<float>(i) * (key + gap);
            const bool active = caps[i].second;
            rounded(renderer,
                    active ? Color{0.2f, 0.55f, 1.0f, 0.9f} : Color{0.2f, 0.2f, 0.2f, 0.5f}, cx, by,
                    key, key, 0.25f * key);
            // To centre the glyph, its width is estimated as 0.6 and its line height as 1.2 times
            // the font size, instead of measuring the text.
            renderer.draw_text(caps[i].first, font_of_size(s), cx + (key - 0.6f * s) / 2.0f,
                               by + (key - 1.2f * s) / 2.0f,
                               active ? Color{1, 1, 1, 1} : Color{0.6f, 0.6f, 0.6f, 0.5f},
                               viewport_width, viewport_height);
        }
    }
}

void InputIndicatorManager::paint_notification_region(ImmediateRenderer& renderer, const Rect& area,
                                                      Instant at, std::uint32_t viewport_width,
                                                      std::uint32_t viewport_height) const {
    struct Badge {
        std::string text;
        float opacity;
    };
    std::vector<Badge> badges;
    {
        auto list = notifications_.borrow();
        // Newest first, so badge 0 is the latest event and sits nearest the corner.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            // The limit counts only badges that are drawn; entries skipped as invisible do not use
            // up slots.
            if (badges.size() >= config_.max_notifications) break;
            const float o = it->opacity(at, config_.hold_duration, config_.fade_duration);
            // Near-invisible badges are skipped here, before tick removes them.
            if (o <= 0.01f) continue;
            badges.push_back({it->label(), o});
        }
    }
    const float h = config_.badge_height;
    const float gap = config_.badge_gap;
    const float m = config_.margin;
    const bool left = config_.badge_corner == ScreenCorner::TopLeft ||
                      config_.badge_corner == ScreenCorner::BottomLeft;
    const bool top = config_.badge_corner == ScreenCorner::TopLeft ||
                     config_.badge_corner == ScreenCorner::TopRight;
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const float fi = static_cast<float>(i);
        // The width counts bytes, so a symbol (three bytes) makes the badge wider than its
        // glyph needs: a generous, stable estimate that needs no text measurement.
        const float bw =
            static_cast<float>(badges[i].text.size()) * 0.6f * config_.badge_font_size + 24.0f;
        const float y = top ? area.y + m + fi * (h + gap)
                            : area.y + area.height - m - (fi + 1.0f) * h - fi * gap;
        // For right-hand corners, x comes from the badge width: "Click" at font size 14 is 5 × 0.6
        // × 14 + 24 = 66 wide, so its right edge meets the margin.
        const float x = left ? area.x + m : area.x + area.width - m - bw;
        const float o = badges[i].opacity;
        const float r = config_.badge_radius;
        // Background and shadow alpha scale with the badge's opacity, so the whole badge fades
        // together.
        renderer.draw_rect_with_custom_corners({0.1f, 0.1f, 0.1f, 0.85f * o}, NO_COLOR,
                                               {0.0f, 0.0f, 0.0f, 0.3f * o}, x, y, bw, h, r, r, r,
                                               r, 0.0f, 0.0f, 2.0f, 6.0f, 0.0f);
        // The text starts 12 pixels in, half of the 24 pixels of padding added to the width.
        renderer.draw_text(badges[i].text, font_of_size(config_.badge_font_size), x + 12.0f,
                           y + (h - 1.2f * config_.badge_font_size) / 2.0f, {1, 1, 1, o},
                           viewport_width, viewport_height);
    }
}

// ---- View ----

std::unique_ptr<ViewState> InputIndicatorView::create_state() const {
    // Each state shares the manager, so painting reads its live lists.
    return std::make_unique<InputIndicatorViewState>(manager_);
}

void InputIndicatorViewState::record_render_ops(PaintContext& paint) {
    // Paints into the overlay's own bounds; the surface size is passed on for drawing text.
    manager_->paint(paint.renderer, paint.local_bounds, paint.surface_width, paint.surface_height);
}

}  // namespace zelkor::canvas
