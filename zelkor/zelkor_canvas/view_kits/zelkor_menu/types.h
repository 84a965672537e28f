#pragma once

#include <memory>
#include <string_view>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// The resolved colours and metrics of the menu kit. Each record is resolved once, when the
// view that keeps it is made; a theme switch reaches menus when they are built again.
namespace zelkor::menu {

using canvas::Color;

// The colour an unresolved colour token paints with, so the gap is visible and logged.
inline constexpr Color UNRESOLVED_TOKEN_GRAY{0.5f, 0.5f, 0.5f, 1.0f};

struct MenuBarThemeTokens {
    Color background{0.95f, 0.95f, 0.95f, 1.0f};
    Color button_idle{0.0f, 0.0f, 0.0f, 0.0f};
    Color button_hover{0.0f, 0.0f, 0.0f, 0.08f};
    Color button_pressed{0.0f, 0.0f, 0.0f, 0.12f};
    Color text_idle{0.1f, 0.1f, 0.1f, 1.0f};
    Color text_hover{0.0f, 0.0f, 0.0f, 1.0f};
    Color text_pressed{0.0f, 0.0f, 0.0f, 1.0f};
    Color border{0.8f, 0.8f, 0.8f, 1.0f};

    // From the registered theme whose id is current; the fallbacks when no id is current.
    static MenuBarThemeTokens from_theme();
    friend bool operator==(const MenuBarThemeTokens&, const MenuBarThemeTokens&) = default;
};

struct MenuViewThemeTokens {
    Color background{1.0f, 1.0f, 1.0f, 1.0f};
    Color border{0.85f, 0.85f, 0.85f, 1.0f};
    // Kept for completeness; the popup's drop shadow comes from the view-tree theme.
    Color shadow{0.0f, 0.0f, 0.0f, 0.15f};
    float border_width = 1.0f;
    float corner_radius = 10.0f;

    // From the current theme snapshot; the fallbacks when there is none.
    static MenuViewThemeTokens from_theme();
    friend bool operator==(const MenuViewThemeTokens&, const MenuViewThemeTokens&) = default;
};

struct MenuItemThemeTokens {
    Color bg_idle{0.0f, 0.0f, 0.0f, 0.0f};
    Color bg_hover{0.2f, 0.4f, 0.9f, 1.0f};
    Color bg_pressed{0.15f, 0.35f, 0.85f, 1.0f};
    Color bg_disabled{0.0f, 0.0f, 0.0f, 0.0f};
    Color text_idle{0.1f, 0.1f, 0.1f, 1.0f};
    Color text_hover{1.0f, 1.0f, 1.0f, 1.0f};
    Color text_disabled{0.6f, 0.6f, 0.6f, 1.0f};
    Color shortcut_idle{0.5f, 0.5f, 0.5f, 1.0f};
    Color shortcut_disabled{0.7f, 0.7f, 0.7f, 1.0f};
    Color separator{0.85f, 0.85f, 0.85f, 1.0f};
    Color checkmark_idle{0.2f, 0.4f, 0.9f, 1.0f};
    Color checkmark_disabled{0.6f, 0.6f, 0.6f, 1.0f};
    Color icon_idle{0.2f, 0.2f, 0.2f, 1.0f};
    Color icon_disabled{0.6f, 0.6f, 0.6f, 1.0f};
    Color arrow_idle{0.4f, 0.4f, 0.4f, 1.0f};
    Color arrow_disabled{0.7f, 0.7f, 0.7f, 1.0f};
    // Fixed metrics: no theme changes them.
    float row_height = 28.0f;
    float check_column_width = 20.0f;
    float icon_size = 16.0f;
    float arrow_column_width = 12.0f;
    float highlight_inset = 4.0f;
    float highlight_corner_radius = 5.0f;

    // From the current theme snapshot; the fallbacks when there is none.
    static MenuItemThemeTokens from_theme();
    friend bool operator==(const MenuItemThemeTokens&, const MenuItemThemeTokens&) = default;
};

// The column widths that every row of one popup shares, so that their columns line up.
struct ReactiveColumnWidths {
    reactive::MaybeReadSignal<float> check_width{0.0f};
    reactive::MaybeReadSignal<float> icon_width{0.0f};
    float arrow_width = 12.0f;
    float gap = 4.0f;
    float horizontal_padding = 12.0f;
};

// The size and line height menus measure and draw their texts with.
inline constexpr float MENU_TEXT_SIZE = 13.0f;
inline constexpr float MENU_TEXT_LINE_HEIGHT = 17.0f / 13.0f;

// A new text measurer over the process-wide font system; its caches are its own.
std::shared_ptr<canvas::TextMetrics> shared_text_metrics();

}  // namespace zelkor::menu

namespace zelkor::menu {

// Reads a read-write property without subscribing anything, whichever variant it holds.
template <typename T>
T read_untracked(const reactive::MaybeRwSignal<T>& property) {
    const auto& v = property.variant();
    if (const auto* signal = std::get_if<reactive::RwSignal<T>>(&v)) {
        return signal->get_untracked();
    }
    if (const auto* constant = std::get_if<T>(&v)) return *constant;
    return std::get<reactive::Memo<T>>(v).get_untracked();
}

// What the kit's view states answer for an event.
using canvas::EventResult;

}  // namespace zelkor::menu
