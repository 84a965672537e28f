#pragma once

// ---- Sections ----
// Configuration and notifications
// Manager: observing events, fading, the overlay's effect
// View and painting

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"
#include "zelkor/zelkor_reactive/signal.h"

// An overlay that shows on top of the application what the user does with mouse and keyboard,
// for screen recordings and demonstrations: a mouse silhouette whose buttons and wheel light
// up, a bar of the four modifier keys, and a short stack of fading badges naming recent key
// presses ("⌘S"), clicks ("Right Click") and scroll steps ("Scroll ↑"). The shell feeds every
// window event to the manager; the overlay view paints the manager's state.
namespace zelkor::canvas {

class ImmediateRenderer;

using IndicatorClock = std::chrono::steady_clock;
using Instant = IndicatorClock::time_point;

// ---- Configuration and notifications ----

enum class ScreenCorner : std::uint8_t {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3
};

struct InputIndicatorConfig {
    std::chrono::nanoseconds fade_duration = std::chrono::milliseconds(800);
    std::chrono::nanoseconds hold_duration = std::chrono::milliseconds(200);
    std::size_t max_notifications = 5;
    float margin = 16.0f;
    float badge_height = 28.0f;
    float badge_gap = 6.0f;
    float badge_font_size = 14.0f;
    float badge_radius = 6.0f;
    float mouse_width = 40.0f;
    float mouse_height = 60.0f;
    float modifier_key_size = 24.0f;
    float modifier_key_gap = 4.0f;
    ScreenCorner mouse_corner = ScreenCorner::BottomRight;
    ScreenCorner badge_corner = ScreenCorner::TopRight;
};

struct ModifierSnapshot {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;

    // "⌃⌥⇧⌘" for the flags set, in that order; empty when none is.
    std::string prefix_string() const;
    friend bool operator==(const ModifierSnapshot&, const ModifierSnapshot&) = default;
};

struct KeyNotification {
    std::string text;
    Instant pressed_at;
    std::optional<Instant> released_at;  // none while the key is held
    ModifierSnapshot modifiers;
    KeyCode key = KeyCode::Unidentified;
};

enum class MouseNotificationKind : std::uint8_t { Click, Scroll };

struct MouseNotification {
    Instant created_at;
    Instant released_at;  // equal to created_at
    MouseNotificationKind kind = MouseNotificationKind::Click;
    bool scroll_up = false;
    // 0 left, 1 right, 2 middle, 3 back, 4 forward, 5 + n any other button n.
    std::uint32_t button = 0;
    ModifierSnapshot modifiers;
};

struct Notification {
    std::variant<KeyNotification, MouseNotification> kind;

    // Full while held and for `hold` after the release, then 1 − x² over `fade`, then 0.
    float opacity(Instant now, std::chrono::nanoseconds hold, std::chrono::nanoseconds fade) const;
    // The badge text: "⇧⌘Z", "A", "Right Click", "⌘+Click", "Scroll ↑".
    std::string label() const;
};

// The badge code of a mouse button.
std::uint32_t mouse_button_code(const MouseButton& button);

// The text a key shows on a badge: symbols for editing and arrow keys, the letter or digit for
// character keys, else the key's code name.
std::string key_display_string(KeyCode key);

// ---- Manager ----

struct IndicatorMouseState {
    std::optional<Instant> last_wheel_at;
    ModifierSnapshot modifiers;
    bool left_held = false;
    bool right_held = false;
    bool middle_held = false;
};

// Which parts are shown; absent settings count as all off.
struct IndicatorSwitches {
    bool mouse = false;
    bool modifiers = false;
    bool keys = false;
    bool clicks = false;
};
IndicatorSwitches read_indicator_switches();

class InputIndicatorManager {
public:
    using Clock = std::function<Instant()>;

    // Without a clock the manager reads the steady clock.
    explicit InputIndicatorManager(InputIndicatorConfig config, Clock clock = {});

    // Creates the overlay's structural effect; the shell calls it once, after building the tree.
    static void init(const std::shared_ptr<InputIndicatorManager>& manager);
    // Every window event, before it is dispatched to the tree.
    void observe_event(const ViewEvent& event);
    // Once per frame: drops faded badges and repaints while something is fading.
    void tick();
    void bump_trigger();
    void trim_notifications();

    const InputIndicatorConfig& config() const { return config_; }
    Instant now() const { return clock_ ? clock_() : IndicatorClock::now(); }
    const reactive::RwSignal<std::uint64_t>& trigger() const { return trigger_; }
    IndicatorMouseState mouse_state() const { return mouse_.get(); }
    std::vector<Notification> notifications() const;
    std::optional<ViewId> overlay() const { return overlay_.get(); }

    // Records the mouse panel and the badges for an overlay covering `area`.
    void paint(ImmediateRenderer& renderer, const Rect& area, std::uint32_t viewport_width,
               std::uint32_t viewport_height) const;

private:
    void push_notification(Notification notification);
    void paint_mouse_panel(ImmediateRenderer& renderer, const Rect& area,
                           const IndicatorSwitches& on, Instant now, std::uint32_t viewport_width,
                           std::uint32_t viewport_height) const;
    void paint_notification_region(ImmediateRenderer& renderer, const Rect& area, Instant now,
                                   std::uint32_t viewport_width,
                                   std::uint32_t viewport_height) const;

    InputIndicatorConfig config_;
    Clock clock_;
    reactive::RwSignal<std::uint64_t> trigger_;
    base::SharedCell<IndicatorMouseState> mouse_;
    base::SharedCell<std::vector<Notification>> notifications_;
    base::SharedCell<std::optional<ViewId>> overlay_;
};

// ---- View ----

class InputIndicatorView : public View {
public:
    explicit InputIndicatorView(std::shared_ptr<InputIndicatorManager> manager)
        : manager_(std::move(manager)) {}

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override { return "InputIndicatorView"; }

private:
    std::shared_ptr<InputIndicatorManager> manager_;
};

class InputIndicatorViewState : public PaintOnlyState {
public:
    explicit InputIndicatorViewState(std::shared_ptr<InputIndicatorManager> manager)
        : manager_(std::move(manager)) {}

    void record_render_ops(PaintContext& paint) override;

private:
    std::shared_ptr<InputIndicatorManager> manager_;
};

}  // namespace zelkor::canvas
