#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/behaviors/momentary.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/style.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/visuals/gradient.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// The push button: `ButtonView` describes one button, `ButtonState` is its live state in the
// view tree. The state turns pointer and keyboard input into clicks; every click appends one
// entry to the output list, calls the click callback and sets the click signal.
namespace zelkor::canvas {

using Unit = std::monostate;
// One entry per click; only ever grows, so its length counts the clicks.
using ClickList = std::vector<Unit>;
using ClickCallback = std::shared_ptr<std::function<void(Unit)>>;
using SharedTextMetrics = std::shared_ptr<TextMetrics>;

// An optional icon name; resolved by the icon cache when drawn.
struct IconId {
    std::optional<std::string> name;

    IconId() = default;
    // The empty text gives no icon.
    static IconId from(std::string name) {
        IconId id;
        if (!name.empty()) id.name = std::move(name);
        return id;
    }
    bool has_icon() const { return name.has_value(); }
    friend bool operator==(const IconId&, const IconId&) = default;
};

enum class IconPosition : std::uint8_t {
    BeforeText = 0,
    AfterText = 1,
    AboveText = 2,
    BelowText = 3,
    WithoutText = 4,  // only the icon is drawn
};

// The button's geometry constants, in logical pixels.
inline constexpr float BUTTON_DEFAULT_FONT_SIZE = 14.0f;
inline constexpr float BUTTON_LINE_HEIGHT = 1.2f;
inline constexpr float BUTTON_CHAR_WIDTH_FACTOR = 0.55f;  // estimate without a measurer
inline constexpr float BUTTON_ICON_SIZE = 16.0f;
inline constexpr float BUTTON_ICON_GAP = 6.0f;
inline constexpr float BUTTON_UNDERLINE_OFFSET = -2.0f;
inline constexpr float BUTTON_UNDERLINE_THICKNESS = 1.5f;
inline constexpr Color BUTTON_GRADIENT_HOVER_OVERLAY{1.0f, 1.0f, 1.0f, 0.12f};
inline constexpr Color BUTTON_GRADIENT_PRESSED_OVERLAY{0.0f, 0.0f, 0.0f, 0.15f};

class ButtonView : public View {
public:
    using Behavior = MomentaryBehavior;

    ButtonView() = default;

    // Replaces the click callback.
    ButtonView with_on_click(std::function<void(Unit)> callback) &&;

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_button_core::types::ButtonView<zelkor_button_core::behaviors::momentary::"
               "MomentaryBehavior>";
    }
    bool wants_events() const override { return true; }
    EventConfig event_config() const override;
    // A button never shrinks below its content in a flex container.
    float flex_shrink() const override { return 0.0f; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    std::optional<float> baseline() const override;

    reactive::MaybeRwSignal<std::string> text{std::string()};
    std::optional<std::string> extra_text;  // carried along; nothing reads it
    reactive::MaybeReadSignal<IconId> icon{IconId{}};
    reactive::MaybeRwSignal<bool> enabled{true};
    ButtonStyle style;
    // When present, the per-state colours come from its current value at paint time; the
    // geometry and the font still come from `style`.
    std::optional<reactive::MaybeReadSignal<ButtonStyle>> style_signal;
    std::optional<reactive::MaybeReadSignal<Gradient>> gradient;
    std::optional<reactive::MaybeRwSignal<ClickList>> output;
    ClickCallback on_click;
    // Needed whenever the label is not empty.
    SharedTextMetrics text_metrics;
    // The label character drawn underlined (an access key).
    std::optional<std::uint64_t> mnemonic_index;
    std::optional<reactive::RwSignal<bool>> hover_signal;
    // While it reads true the button shows its pressed look.
    std::optional<reactive::RwSignal<bool>> active_signal;
    // Set after every click, followed by a synchronous flush.
    std::optional<reactive::RwSignal<Unit>> click_signal;
    bool focusable = true;
    // With `focusable`: focusing delivers Focus and Blur. Without it the button may hold the
    // focus but never shows the focused look.
    bool notify_on_focus = true;
    IconPosition icon_position = IconPosition::BeforeText;

private:
    // The label's size for layout (untracked reads); estimated, with a warning, without a
    // measurer.
    float label_width_for_layout() const;
    float label_height_for_layout() const;
};

class ButtonState : public ViewState {
public:
    explicit ButtonState(const ButtonView& view);
    ~ButtonState() override;
    ButtonState(const ButtonState&) = delete;
    ButtonState& operator=(const ButtonState&) = delete;

    void on_mount(ViewContext& ctx) override;
    void on_update(ViewContext& ctx) override;
    void on_unmount(ViewContext& ctx) override;
    EventResult on_event(const ViewEvent& event, ViewContext& ctx) override;
    // Buttons answer every semantic operation as unsupported (the view-state default).
    void record_render_ops(PaintContext& paint) override;

    // Stores a changed hover flag and passes it to the hover signal; the caller derives the
    // look afterwards.
    void set_hover(bool value);
    // Derives the look from the interaction flags alone (key events only act while enabled).
    void update_interaction_state();
    // One click: the output list, the callback, then the click signal and a synchronous flush.
    void emit_output();

    ButtonVisualState visual_state() const { return visual_state_; }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    bool key_pressed() const { return key_pressed_; }
    bool focused() const { return focused_; }
    // The effects the state registered while mounted; disposed when it unmounts.
    const std::vector<reactive::EffectId>& mount_effects() const { return effects_; }

private:
    // Applies the derivation with or without the enabled test.
    void derive(bool with_enabled);
    void dispose_effects();

    reactive::MaybeReadSignal<std::string> text_;
    reactive::MaybeReadSignal<IconId> icon_;
    std::optional<reactive::MaybeRwSignal<ClickList>> output_;
    ButtonStyle style_;
    std::optional<reactive::MaybeReadSignal<ButtonStyle>> style_signal_;
    reactive::MaybeReadSignal<bool> enabled_;
    std::optional<reactive::MaybeReadSignal<Gradient>> gradient_;
    std::optional<reactive::RwSignal<Unit>> click_signal_;
    ClickCallback on_click_;
    std::optional<reactive::RwSignal<bool>> hover_signal_;
    std::optional<reactive::RwSignal<bool>> active_signal_;
    SharedTextMetrics text_metrics_;
    std::optional<std::uint64_t> mnemonic_index_;
    float label_font_size_ = BUTTON_DEFAULT_FONT_SIZE;
    float icon_size_ = BUTTON_ICON_SIZE;
    IconPosition icon_position_ = IconPosition::BeforeText;
    bool hovered_ = false;
    bool pressed_ = false;
    bool key_pressed_ = false;
    bool focused_ = false;
    ButtonVisualState visual_state_ = ButtonVisualState::Idle;
    std::vector<reactive::EffectId> effects_;
};

}  // namespace zelkor::canvas
