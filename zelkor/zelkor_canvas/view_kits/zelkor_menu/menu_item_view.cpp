/*
 * Builds and runs one popup menu row and the separator row. MenuItemView holds the row's
 * properties; create_state copies it into a MenuItemViewState, which on mount picks five colours
 * from the theme tokens and `enabled`, then builds the row's children from a structural effect.
 * The children read the item's properties untracked, except the label text, which a memo keeps
 * following. Events turn the pointer into the parent's selected_index and a click into activation,
 * and painting draws the highlight only while selected_index equals this row's index. Each effect
 * and memo made here is recorded so on_unmount can dispose it.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/containers/fixed_width_container.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_activation.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::menu {

namespace {

using canvas::Color;
using canvas::ViewId;
using reactive::MaybeReadSignal;

// What the children effect needs, shared with it so that it never reaches into the state.
struct RowBuild {
    MenuItemView view;
    ViewId row;
    MaybeReadSignal<Color> text_color, check_color, icon_color, shortcut_color, arrow_color;
    // Filled by build_row_children and shared with the state's child_ids(); while it is empty the
    // row counts as not yet built.
    std::shared_ptr<std::vector<ViewId>> child_ids;
    // Ids of the effects created while building, disposed by the state's on_unmount.
    std::shared_ptr<std::vector<reactive::EffectId>> effects;
};

// Row texts are drawn at the size their menu measures them with, so that a menu sized to its
// widest label and shortcut holds them without squeezing its columns.
std::unique_ptr<canvas::View> text_leaf(MaybeReadSignal<std::string> text,
                                        MaybeReadSignal<Color> color) {
    // Text and colour may each be a constant or a signal; for the label the text is the display
    // memo, so the leaf follows label changes.
    return std::make_unique<label::LabelView>(label::LabelBuilder(std::move(text))
                                                  .color(std::move(color))
                                                  .font_size(MENU_TEXT_SIZE)
                                                  .line_height(MENU_TEXT_LINE_HEIGHT)
                                                  .build());
}

std::unique_ptr<canvas::View> arrow_leaf(MaybeReadSignal<Color> color) {
    // Drawn larger than the row text, which is why the row layout centres its items.
    return std::make_unique<label::LabelView>(label::LabelBuilder(std::string("›"))
                                                  .color(std::move(color))
                                                  .size(label::LabelSize::Large)
                                                  .build());
}

std::unique_ptr<canvas::View> empty_leaf() {
    // A zero-sized spacer fills an empty check or icon column, so its fixed-width container still
    // takes up its width.
    return std::make_unique<spacer::Spacer>(spacer::Spacer::fixed(0.0f, 0.0f));
}

void build_row_children(RowBuild& b) {
    const MenuItemView& v = b.view;
    // Collected here and moved into child_ids only at the end, once the whole row has been made.
    std::vector<ViewId> ids;
    const auto add = [&](std::unique_ptr<canvas::View> child) {
        ids.push_back(canvas::create_child_boxed_in_effect(std::move(child), b.row));
    };
    // Read untracked, only for the log line below.
    const std::string label_text = v.label.get_untracked();

    // Check column.
    std::unique_ptr<canvas::View> check = empty_leaf();
    if (v.kind == MenuItemKind::Checkbox || v.kind == MenuItemKind::Radio) {
        // The item's own checked property wins, and visual_state.checked is the fallback when the
        // item has none: with checked absent and state.checked true, a checkmark is shown.
        const std::optional<bool> signal_value =
            v.checked ? std::optional<bool>(read_untracked(*v.checked)) : std::nullopt;
        const bool state_checked = read_untracked(v.visual_state).checked;
        const bool is_checked = signal_value.value_or(state_checked);
        log::info(
            "[MenuItemView] Checkmark '{}': is_checkable={}, checked_signal={}, "
            "state.checked={}, result={}",
            label_text, true, base::debug(signal_value), state_checked, is_checked);
        // An unchecked row keeps the empty leaf, so the column keeps its width.
        if (is_checked) check = text_leaf(std::string("✓"), b.check_color);
    }
    // The check column is added for every kind, so each row reserves check_width before its icon
    // and label.
    add(std::make_unique<canvas::FixedWidthContainerView>(
        canvas::FixedWidthContainerView(v.column_widths.check_width).with_child(std::move(check))));

    // Icon column.
    std::unique_ptr<canvas::View> icon = empty_leaf();
    // Read untracked, so the icon shown is the one the item had at build time.
    const MenuItemIcon current_icon = v.icon.get_untracked();
    if (const auto* glyph = std::get_if<MenuItemIcon::Glyph>(&current_icon.value)) {
        std::string text;
        // The code point is UTF-8 encoded into the leaf's text.
        base::utf8::append(text, glyph->character);
        icon = text_leaf(std::move(text), b.icon_color);
    } else if (std::holds_alternative<MenuItemIcon::Source>(current_icon.value)) {
        // Image sources are not drawn; a fixed glyph marks them.
        icon = text_leaf(std::string("◆"), b.icon_color);
    } else if (const auto* named = std::get_if<MenuItemIcon::Named>(&current_icon.value)) {
        // A named icon gets an icon view at the theme's icon size; a None icon leaves the column
        // empty.
        icon = std::make_unique<icon::Icon>(
            icon::IconBuilder(named->name).size(v.tokens.icon_size).color(b.icon_color).build());
    }
    add(std::make_unique<canvas::FixedWidthContainerView>(
        canvas::FixedWidthContainerView(v.column_widths.icon_width).with_child(std::move(icon))));

    // Label: the display text, so "&&" shows one ampersand and the marker disappears.
    const MaybeReadSignal<std::string> label = v.label;
    // The only tracked read in the row: the memo follows label changes and strips the markers, so
    // "Save &As" shows as "Save As" and "&&" as "&".
    const reactive::Memo<std::string> display =
        reactive::create_memo([label] { return display_label(label.get()); });
    // Recorded so on_unmount disposes the memo with the row.
    b.effects->push_back(display.effect_id());
    add(text_leaf(display, b.text_color));

    // Takes the free width, pushing the shortcut and the arrow to the row's right end.
    add(std::make_unique<spacer::Spacer>(spacer::Spacer::flexible_space()));

    // Added only when the item has a shortcut; its text is fixed at build time.
    if (const std::optional<KeyboardShortcut> shortcut = v.shortcut.get_untracked()) {
        add(text_leaf(shortcut->display_string(), b.shortcut_color));
    }
    // The arrow column exists only on rows whose visual_state has has_submenu set, as with_submenu
    // does.
    if (read_untracked(v.visual_state).has_submenu) {
        add(std::make_unique<canvas::FixedWidthContainerView>(
            canvas::FixedWidthContainerView(v.column_widths.arrow_width)
                .with_child(arrow_leaf(b.arrow_color))));
    }
    *b.child_ids = std::move(ids);
}

}  // namespace

// ---- MenuItemView ----

MenuItemView::MenuItemView(reactive::MaybeReadSignal<std::string> label)
    : label(std::move(label)),
      visual_state(reactive::create_signal(MenuItemVisualState{})),
      tokens(MenuItemThemeTokens::from_theme()) {}

// The builder methods take *this as an rvalue and return it moved, so they chain on a temporary.
MenuItemView MenuItemView::with_shortcut(std::optional<KeyboardShortcut> chord) && {
    shortcut = chord;
    return std::move(*this);
}

MenuItemView MenuItemView::with_submenu() && {
    // Only a writable visual_state can be marked; a read-only one is left as it is. The whole
    // state is read and written back, so `checked` is kept.
    if (visual_state.is_rw_signal()) {
        MenuItemVisualState state = read_untracked(visual_state);
        state.has_submenu = true;
        visual_state.set(state);
    }
    return std::move(*this);
}

MenuItemView MenuItemView::parent_selected_index(
    reactive::MaybeRwSignal<std::optional<std::size_t>> selected) && {
    selected_index = std::move(selected);
    return std::move(*this);
}

MenuItemView MenuItemView::with_command(std::optional<MenuCommand> c) && {
    command = std::move(c);
    return std::move(*this);
}

std::unique_ptr<canvas::ViewState> MenuItemView::create_state() const {
    // The state keeps its own copy of the view.
    return std::make_unique<MenuItemViewState>(*this);
}

canvas::EventConfig MenuItemView::event_config() const {
    canvas::EventConfig config;
    config.mask = {true, true, true, true, false};
    config.focusable = true;
    config.tab_stop = true;
    return config;
}

std::unique_ptr<canvas::LayoutAlgorithm> MenuItemView::layout_algorithm() const {
    auto layout = std::make_unique<canvas::FlexLayout>();
    layout->padding = {0.0f, column_widths.horizontal_padding, 0.0f,
                       column_widths.horizontal_padding};
    layout->gap = column_widths.gap;
    layout->direction = canvas::FlexDirection::Row;
    layout->justify_content = canvas::JustifyContent::Start;
    // Centred rather than on baselines: the row's leaves are one line each, and the arrow's
    // larger size would otherwise push the label down.
    layout->align_items = canvas::AlignItems::Center;
    layout->compress_overflow = true;
    return layout;
}

// ---- MenuItemViewState ----

MenuItemViewState::MenuItemViewState(const MenuItemView& view) : view_(view) {}

void MenuItemViewState::on_mount(canvas::ViewContext& ctx) {
    // Kept for the log lines and as the parent that row children are created under.
    view_id_ = ctx.view_id;
    const MaybeReadSignal<bool> enabled = view_.enabled;
    const auto colour = [&](Color on, Color off) -> MaybeReadSignal<Color> {
        // A constant `enabled` needs no memo: the colour is picked once.
        if (enabled.is_constant()) return enabled.get_untracked() ? on : off;
        // The memo is created inside suspend_effect and its id is kept in effects_, so unmount
        // disposes it.
        const reactive::Memo<Color> memo = reactive::suspend_effect([&] {
            return reactive::create_memo([enabled, on, off] { return enabled.get() ? on : off; });
        });
        effects_.push_back(memo.effect_id());
        return memo;
    };
    const MenuItemThemeTokens& t = view_.tokens;
    text_color_ = colour(t.text_idle, t.text_disabled);
    check_color_ = colour(t.checkmark_idle, t.checkmark_disabled);
    icon_color_ = colour(t.icon_idle, t.icon_disabled);
    shortcut_color_ = colour(t.shortcut_idle, t.shortcut_disabled);
    arrow_color_ = colour(t.arrow_idle, t.arrow_disabled);

    // Shared with the effect closure, which outlives this call; it holds a copy of the view and
    // the same child_ids vector as the state.
    auto build = std::make_shared<RowBuild>(
        RowBuild{view_, view_id_, *text_color_, *check_color_, *icon_color_, *shortcut_color_,
                 *arrow_color_, child_ids_, std::make_shared<std::vector<reactive::EffectId>>()});
    // Effects made while building (the label memo) are disposed with the row.
    build_effects_ = build->effects;
    // Created with no dependencies; the emptiness check makes a run after the children exist do
    // nothing.
    effects_.push_back(reactive::create_structural_effect_with_deps({}, [build] {
        if (!build->child_ids->empty()) return;
        reactive::suspend_effect([&] { build_row_children(*build); });
    }));
}

void MenuItemViewState::on_unmount(canvas::ViewContext&) {
    // Disposes the colour memos and the structural effect, then the memos made while building;
    // both lists are cleared, so a second unmount disposes nothing twice.
    for (const reactive::EffectId id : effects_) reactive::dispose_effect(id);
    if (build_effects_) {
        for (const reactive::EffectId id : *build_effects_) reactive::dispose_effect(id);
        build_effects_->clear();
    }
    effects_.clear();
}

EventResult MenuItemViewState::on_event(const canvas::ViewEvent& event, canvas::ViewContext&) {
    // Read untracked on every event, so a change to `enabled` counts from the next event on.
    const bool enabled = view_.enabled.get_untracked();
    log::info("[MenuItemView {}] on_event: event={}, is_enabled={}, label='{}'", view_id_,
              canvas::event_kind_name(event), enabled, view_.label.get_untracked());
    // Separators and disabled items neither take the selection nor activate.
    const bool inert = view_.kind == MenuItemKind::Separator || !enabled;
    if (std::holds_alternative<canvas::view_event::MouseEnter>(event)) {
        if (inert) return EventResult::NotHandled;
        view_.selected_index.set(view_.index);
        return EventResult::Handled;
    }
    // Leaving does not clear the selection: the row stays highlighted until selected_index
    // changes.
    if (std::holds_alternative<canvas::view_event::MouseLeave>(event)) return EventResult::Handled;
    if (std::holds_alternative<canvas::view_event::Click>(event)) {
        if (inert) return EventResult::NotHandled;
        if (view_.kind == MenuItemKind::Submenu) {
            // A submenu row runs nothing and closes no menu: the click opens its submenu at
            // once, as resting the pointer on it does after a moment.
            view_.selected_index.set(view_.index);
            if (view_.open_submenu) view_.open_submenu();
            return EventResult::Handled;
        }
        activate();
        return EventResult::Handled;
    }
    // Every other event is left unhandled here.
    return EventResult::NotHandled;
}

void MenuItemViewState::activate() {
    log::info("[MenuItemView {}] CLICK on item {} (has_command={})", view_id_, view_.index,
              view_.command.has_value());
    view_.selected_index.set(view_.index);
    // The close callback raises the light-dismiss signal with ItemActivated when that signal
    // exists; without it nothing is closed from here.
    run_activation(
        view_.radio_group, view_.radio_value,
        [] {
            if (const auto signal = get_light_dismiss_signal()) {
                signal->set(CloseAllReason::ItemActivated);
            }
        },
        view_.command);
}

void MenuItemViewState::record_render_ops(canvas::PaintContext& paint) {
    // Only the selected row paints; the selection is read untracked at paint time.
    if (read_untracked(view_.selected_index) != std::optional<std::size_t>(view_.index)) return;
    const MenuItemThemeTokens& t = view_.tokens;
    const auto [w, h] = paint.size;
    const Color fill = srgb_to_linear(t.bg_hover);
    const float r = t.highlight_corner_radius;
    // Inset by highlight_inset at left and right, full height, with the same radius at each
    // corner: a 240-wide row with inset 4 gets a 232-wide rect at x 4.
    paint.renderer.draw_rect_with_custom_corners(
        fill, canvas::TRANSPARENT, canvas::TRANSPARENT, t.highlight_inset, 0.0f,
        w - 2.0f * t.highlight_inset, h, r, r, r, r, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// ---- Separator ----

std::unique_ptr<canvas::ViewState> MenuSeparatorView::create_state() const {
    return std::make_unique<MenuSeparatorState>(*this);
}

std::unique_ptr<canvas::LayoutAlgorithm> MenuSeparatorView::layout_algorithm() const {
    return std::make_unique<canvas::ContentSizedLayout>(200.0f, height);
}

void MenuSeparatorState::record_render_ops(canvas::PaintContext& paint) {
    const auto [w, h] = paint.size;
    const float line = w - 2.0f * view_.inset;
    // When the insets take the whole width, such as a width of 32 or less with inset 16, no line
    // is drawn.
    if (line <= 0.0f) return;
    // Centred vertically: height 9 and thickness 1 put the line's top at 4.
    paint.renderer.draw_rect(view_.color, view_.inset, h / 2.0f - view_.thickness / 2.0f, line,
                             view_.thickness);
}

Color srgb_to_linear(Color c) {
    const auto channel = [](float v) {
        // The sRGB decoding curve: 0.04 becomes 0.04 / 12.92, about 0.0031, and 1.0 stays 1.0.
        const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        // Clamped to 0..1; alpha is only clamped, not converted.
        return std::clamp(linear, 0.0f, 1.0f);
    };
    return {channel(c.r), channel(c.g), channel(c.b), std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace zelkor::menu
