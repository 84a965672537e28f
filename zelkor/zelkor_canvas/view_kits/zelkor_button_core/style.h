#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/visuals/background.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// How a push button looks in each of its five interaction states, and the ready-made looks.
// Styles are plain values: a view keeps one and its state resolves the look of the current
// state on every paint, so a style whose colours follow the theme is re-read each frame.
namespace zelkor::canvas {

enum class ButtonVisualState : std::uint8_t {
    Idle = 0,
    Hover = 1,
    Pressed = 2,
    Disabled = 3,
    Focused = 4
};

// One state's colours as constants or signals.
struct TintoraStateColors {
    reactive::MaybeReadSignal<Background> background{Background::none()};
    reactive::MaybeReadSignal<Color> text{Color{}};
    reactive::MaybeReadSignal<Color> border{Color{}};
};

// Idle, hover, pressed, focused, disabled: the order of the theme's button colour sets.
struct TintoraButtonHandles {
    TintoraStateColors idle;
    TintoraStateColors hover;
    TintoraStateColors pressed;
    TintoraStateColors focused;
    TintoraStateColors disabled;
};

// Where a style's colours come from at paint time.
struct ButtonThemeBinding {
    // All colours from the style's own fields.
    struct Static {};
    // Text colour and the hover and pressed fills from the menu-bar tokens, resolved anew on
    // every paint so that titles follow theme switches.
    struct MenuBarTokens {};
    // One of the view-tree theme's four button colour sets (0 primary, 1 secondary, 2 danger,
    // 3 ghost).
    struct ThemeButtonSet {
        std::uint8_t set = 0;
    };
    // Colours from constant-or-signal handles. Copies of the style share the one record.
    struct TintoraHandles {
        std::shared_ptr<const TintoraButtonHandles> handles;
    };

    std::variant<Static, MenuBarTokens, ThemeButtonSet, TintoraHandles> kind = Static{};

    template <typename K>
    bool is() const {
        return std::holds_alternative<K>(kind);
    }
};

// The resolved look of one state.
struct ButtonVisuals {
    bool has_border = true;
    Color border_color;
    float border_width = 0.0f;
    // Top-left, top-right, bottom-left, bottom-right.
    std::array<float, 4> corner_radii{};
    std::optional<float> transition_ms;  // always none: buttons switch looks at once
    Background background;
    Color text_color;
    std::optional<Color> icon_color;
    // Multiplies the alpha of everything the button paints except a texture background.
    float opacity = 1.0f;

    friend bool operator==(const ButtonVisuals&, const ButtonVisuals&) = default;
};

enum class ButtonPreset : std::uint8_t {
    Primary = 0,
    Secondary = 1,
    Destructive = 2,
    Success = 3,
    Ghost = 4,
    Accent = 5,
    IconOnly = 6,
    ToggleSwitch = 7,
};

struct ButtonStyle {
    Background idle_background = Background::solid({0.2f, 0.2f, 0.2f, 1.0f});
    Color idle_border_color{0.3f, 0.3f, 0.3f, 1.0f};
    Color idle_text_color{0.9f, 0.9f, 0.9f, 1.0f};
    std::optional<Color> idle_icon_color;
    Background hover_background = Background::solid({0.25f, 0.25f, 0.25f, 1.0f});
    Color hover_border_color{0.4f, 0.4f, 0.4f, 1.0f};
    Color hover_text_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::optional<Color> hover_icon_color;
    Background pressed_background = Background::solid({0.15f, 0.15f, 0.15f, 1.0f});
    Color pressed_border_color{0.5f, 0.5f, 0.5f, 1.0f};
    Color pressed_text_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::optional<Color> pressed_icon_color;
    Background disabled_background = Background::solid({0.15f, 0.15f, 0.15f, 1.0f});
    Color disabled_border_color{0.2f, 0.2f, 0.2f, 1.0f};
    Color disabled_text_color{0.5f, 0.5f, 0.5f, 1.0f};
    std::optional<Color> disabled_icon_color;
    float disabled_opacity = 0.6f;
    Background focused_background = Background::solid({0.2f, 0.2f, 0.2f, 1.0f});
    Color focused_border_color{0.4f, 0.6f, 1.0f, 1.0f};
    float focused_border_width = 2.0f;
    Color focused_text_color{0.9f, 0.9f, 0.9f, 1.0f};
    std::optional<Color> focused_icon_color;
    // Per-corner replacements of corner_roundness, top-left, top-right, bottom-left,
    // bottom-right.
    std::array<std::optional<float>, 4> corner_overrides{};
    float border_width = 1.0f;
    // A factor: the resolved look reports 16 × it as radius; painting scales it by half the
    // button's shorter side.
    float corner_roundness = 0.25f;
    float padding_horizontal = 16.0f;
    float padding_vertical = 8.0f;
    float min_width = 60.0f;
    float min_height = 32.0f;
    // One of the standard specs, which live for the whole process.
    const FontSpec* font = &UI_FONT_NORMAL();
    // Points; buttons treat none as 14.
    std::optional<float> font_size;
    ButtonThemeBinding theme_binding;
    // With an icon: the icon at the trailing edge and the label at the leading padding;
    // without one: the label left-aligned at the padding.
    bool trailing_icon = false;

    // `ButtonStyle{}` is the neutral grey look that every preset starts from.
    static ButtonStyle from_preset(ButtonPreset preset);
    static ButtonStyle primary();
    static ButtonStyle secondary();
    static ButtonStyle destructive();
    static ButtonStyle success();
    static ButtonStyle ghost();
    static ButtonStyle accent();
    static ButtonStyle icon_only();
    static ButtonStyle toggle_switch();
    // Menu-bar titles: colours from the menu-bar tokens when a theme snapshot is current
    // (read now, and the text and fills again at paint time); needs the canvas theme for its
    // font size.
    static ButtonStyle menu_bar();
    // Dropdown fields: colours from the current theme's secondary-button tokens, read once.
    static ButtonStyle dropdown_field();

    ButtonStyle with_idle_background(Background background) &&;
    ButtonStyle with_hover_background(Background background) &&;
    ButtonStyle with_pressed_background(Background background) &&;
    ButtonStyle with_focused_background(Background background) &&;

    ButtonVisuals to_visual_state(ButtonVisualState state) const;
};

// The least OKLab lightness step between a disabled label and its button as they show.
inline constexpr float MIN_DISABLED_TEXT_CONTRAST = 0.25f;

// The colour to draw a disabled button's label with, so that it still reads in every theme.
// The disabled look is translucent: its fill shows at `opacity` over the surface behind the
// button, and the label at `opacity` over that, so a grey label on a grey fill that reads on a
// dark window can vanish on a light one. When the label as shown stands less than
// MIN_DISABLED_TEXT_CONTRAST from the fill as shown, it is drawn opaque at that step from the
// fill instead, darker on a light fill and lighter on a dark one, keeping its hue; otherwise
// the label keeps its colour with the opacity applied. `fill` is none for a button without a
// solid fill.
Color legible_disabled_text(Color text, std::optional<Color> fill, float opacity, Color surface);

}  // namespace zelkor::canvas
