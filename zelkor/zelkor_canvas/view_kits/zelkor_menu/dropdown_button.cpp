/*
 * Implements a dropdown button view and the popup list it opens. DropdownButton measures its width
 * from its item labels or a reactive label, and creates a DropdownButtonState whose shared Core
 * holds the signals for open, hover, highlighted row, painted position and label. On mount the
 * state builds an inner ButtonView whose clicks land in a click list. An effect turns those clicks
 * into a coordinator session request for a menu-bar title, or into toggling is_open for a
 * stand-alone dropdown, and a per-UI-context slot records the open stand-alone dropdown. A
 * structural effect on is_open and position creates, places or destroys a DropdownOverlay on the
 * menu layer, whose state handles pointer and keys, writes the choice back through the shared
 * signals and closes by setting is_open false and flushing.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/dropdown_button.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/mnemonic.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/overlay_positioning.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

// ---- Sections ----
// Theme and sizes
// Stand-alone slot
// Button state: mount, effects, events, paint
// The list: overlay effect, events, selection, paint

namespace zelkor::menu {

namespace {

using canvas::IconId;
using canvas::Point;
using canvas::Rect;
using canvas::ViewId;

// Log channel for the hover events; the MouseEnter and MouseLeave lines are only written when Info
// is enabled for it.
constexpr std::string_view COMMANDS = "menu::commands";
constexpr float ROW_TEXT_SIZE = 14.0f;
constexpr float ROW_LINE_HEIGHT = 1.2f;
// Left inset of row content in the list; the check mark for the selected row is drawn in the
// gutter before it, at x = 8.
constexpr float ROW_TEXT_X = 24.0f;
constexpr Color DISABLED_ROW_TEXT{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color CHECK_MARK_COLOR{0.2f, 0.5f, 0.9f, 1.0f};
// The popup entry of the view-tree theme's shadow list.
constexpr std::size_t POPUP_SHADOW = 7;

// The button measures all text, item labels included, in this font, while the list measures its
// rows in row_font, so the button's width and the list's width come from different fonts.
canvas::SizedFontSpec title_font() {
    return canvas::from_size_token(canvas::UI_FONT_SEMIBOLD(), canvas::TypographySize::Lg);
}

canvas::SizedFontSpec row_font() {
    return canvas::SizedFontSpec{&canvas::UI_FONT_NORMAL(), ROW_TEXT_SIZE, ROW_LINE_HEIGHT};
}

// Empty text returns 0 without calling the metrics; otherwise the width of the measured bounds,
// with no wrap width given.
float measure(const canvas::TextMetrics& metrics, const std::string& text) {
    if (text.empty()) return 0.0f;
    return metrics.measure_sized(text, title_font(), std::nullopt)->bounds.width;
}

// Field and MenuBar use fixed paddings, and only Plain takes the theme's padding; the final return
// covers a value outside the enum.
float side_padding(DropdownVariant variant, const DropdownButtonTheme& theme) {
    switch (variant) {
        case DropdownVariant::Field:
            return 12.0f;
        case DropdownVariant::MenuBar:
            return 8.0f;
        case DropdownVariant::Plain:
            return theme.padding_horizontal;
    }
    return theme.padding_horizontal;
}

// The button's width around a text of width w.
float width_around(float w, bool has_icon, DropdownVariant variant, float padding) {
    // The 6-unit gaps are added only when there is text. Example: Field with an icon, w = 100,
    // padding 12 gives 100 + 16 + 6 + 16 + 6 + 24 = 168. A Field with no text and no icon is 16 +
    // 24 = 40, its chevron plus padding.
    const bool field = variant == DropdownVariant::Field;
    return w + (has_icon ? 16.0f : 0.0f) + (has_icon && w > 0.0f ? 6.0f : 0.0f) +
           (field ? 16.0f : 0.0f) + (field && w > 0.0f ? 6.0f : 0.0f) + 2.0f * padding;
}

// Menu-bar labels carry a mnemonic marker, which is stripped for display; other variants show the
// label as stored.
std::string shown_label(DropdownVariant variant, const std::string& label) {
    return variant == DropdownVariant::MenuBar ? canvas::parse_mnemonic(label).display_text : label;
}

// With no current theme the caller's fallback is returned. With a theme whose token is missing or
// is not a colour, a warning is logged and UNRESOLVED_TOKEN_GRAY is returned instead of the
// fallback.
Color theme_color(std::string_view token, Color fallback) {
    if (!canvas::get_current_theme_id()) return fallback;
    if (const auto value = canvas::resolve_current_token(token)) {
        if (const auto color = value->as_color()) return *color;
    }
    log::warn("[DropdownButtonTheme] Token '{}' not resolved, using gray", token);
    return UNRESOLVED_TOKEN_GRAY;
}

// Separators count as full rows. Example: 10 rows at item_height 28 give 280, then the cap
// DROPDOWN_LIST_MAX_HEIGHT applies.
float list_height(std::size_t rows, const DropdownButtonTheme& theme) {
    return std::min(static_cast<float>(rows) * theme.item_height, DROPDOWN_LIST_MAX_HEIGHT);
}

}  // namespace

// ---- Theme and sizes ----

DropdownButtonTheme DropdownButtonTheme::from_theme() {
    // Each colour starts at the struct's default, which theme_color hands back when no theme is
    // active.
    DropdownButtonTheme t;
    t.button_idle = theme_color("components.menu.bar.button:idle", t.button_idle);
    t.button_hover = theme_color("components.menu.bar.button:hover", t.button_hover);
    t.button_pressed = theme_color("components.menu.bar.button:pressed", t.button_pressed);
    t.text_idle = theme_color("components.menu.bar.text:idle", t.text_idle);
    t.text_hover = theme_color("components.menu.bar.text:hover", t.text_hover);
    t.text_pressed = theme_color("components.menu.bar.text:pressed", t.text_pressed);
    t.bar_border = theme_color("components.menu.bar.border", t.bar_border);
    t.list_background = theme_color("components.menu.view.bg", t.list_background);
    t.list_border = theme_color("components.menu.view.border", t.list_border);
    t.item_hover_background = theme_color("components.menu.item.bg:hover", t.item_hover_background);
    t.separator_color = theme_color("components.menu.item.separator", t.separator_color);
    return t;
}

// The fixed width wins and makes the width a constant. Otherwise a memo re-measures the label each
// time the text signal changes. The icon, variant, padding and metrics are captured now, so
// setting them later on the builder does not reach the memo.
DropdownButton DropdownButton::with_reactive_label(reactive::MaybeReadSignal<std::string> text) && {
    reactive_label = text;
    if (fixed_width > 0.0f) {
        width = reactive::MaybeReadSignal<float>(fixed_width);
        return std::move(*this);
    }
    const bool has_icon = icon && !icon->get_untracked().empty();
    const DropdownVariant v = variant;
    const float padding = side_padding(variant, theme);
    const canvas::SharedTextMetrics metrics = text_metrics;
    // The memo is created with effect tracking suspended.
    width = reactive::MaybeReadSignal<float>(reactive::suspend_effect([&] {
        return reactive::create_memo([text, metrics, has_icon, v, padding] {
            const std::string value = text.get();
            // Without text metrics the text counts as 0 wide, leaving only icon, chevron and
            // padding.
            const float w = metrics ? measure(*metrics, value) : 0.0f;
            return width_around(w, has_icon, v, padding);
        });
    }));
    return std::move(*this);
}

// Uses the widest non-separator item label, and the title only when no item label measured any
// width. Without text_metrics the width is just the padding, icon and chevron.
float DropdownButton::calculate_width() const {
    if (fixed_width > 0.0f) return fixed_width;
    float w = 0.0f;
    if (text_metrics) {
        for (const DropdownItem& item : items) {
            if (!item.separator) w = std::max(w, measure(*text_metrics, item.label));
        }
        // As stored: a title measures with its '&' marker.
        if (w == 0.0f && !label.empty()) w = measure(*text_metrics, label);
    }
    const bool has_icon = icon && !icon->get_untracked().empty();
    return width_around(w, has_icon, variant, side_padding(variant, theme));
}

std::unique_ptr<canvas::ViewState> DropdownButton::create_state() const {
    return std::make_unique<DropdownButtonState>(*this);
}

// Prefers the reactive width made by with_reactive_label; otherwise the static width is computed
// at the time of the call.
reactive::MaybeReadSignal<float> DropdownButton::intrinsic_width() const {
    if (width) return *width;
    return calculate_width();
}

reactive::MaybeReadSignal<float> DropdownButton::intrinsic_height() const {
    // Menu-bar titles are a fixed 24 high; the other variants take the theme's height.
    return variant == DropdownVariant::MenuBar ? 24.0f : theme.height;
}

std::optional<float> DropdownButton::baseline() const {
    // The baseline is that of a 14-unit semibold line centred in theme.height.
    const canvas::SizedFontSpec spec{&canvas::UI_FONT_SEMIBOLD(), 14.0f, 1.2f};
    return canvas::compute_centered_text_baseline(spec, theme.height);
}

// Lays out the single inner button in a row stretched to the full height; menu-bar titles centre
// it, the other variants start it at the left.
std::unique_ptr<canvas::LayoutAlgorithm> DropdownButton::layout_algorithm() const {
    auto layout = std::make_unique<canvas::FlexLayout>();
    layout->direction = canvas::FlexDirection::Row;
    layout->gap = 0.0f;
    layout->align_items = canvas::AlignItems::Stretch;
    layout->justify_content = variant == DropdownVariant::MenuBar ? canvas::JustifyContent::Center
                                                                  : canvas::JustifyContent::Start;
    layout->compress_overflow = true;
    return layout;
}

// Only hover is in the mask, so this view gets MouseEnter and MouseLeave; clicks reach the inner
// ButtonView and come back through the click list.
canvas::EventConfig DropdownButton::event_config() const {
    canvas::EventConfig config;
    config.mask.hover = true;
    return config;
}

// ---- Stand-alone slot ----

namespace {

// The view and open signal of the open stand-alone dropdown, so that opening another dropdown can
// close it.
struct ActiveDropdown {
    ViewId view_id;
    reactive::RwSignal<bool> is_open;
};

// The open dropdown of the UI context.
struct ActiveDropdownSlot {
    base::SharedCell<std::optional<ActiveDropdown>> slot;
};

// One slot per UI context, kept in a part of that context.
base::SharedCell<std::optional<ActiveDropdown>>& active_slot() {
    return canvas::ui_context().part<ActiveDropdownSlot>().slot;
}

// Empties the slot when it names this dropdown.
void forget_if_active(ViewId view_id) {
    // The mutable borrow is held only for the compare and the reset; no signal is written while it
    // is held.
    auto slot = active_slot().borrow_mut();
    if (*slot && (*slot)->view_id == view_id) slot->reset();
}

}  // namespace

// Overwrites any earlier entry without closing it, so callers close the previous dropdown first,
// as run_click does.
void set_active_standalone_dropdown(ViewId view_id, reactive::RwSignal<bool> is_open) {
    active_slot().set(ActiveDropdown{view_id, is_open});
}

// The entry is swapped out under the borrow, and the signal is set only after the borrow ends.
// Setting is_open runs effects, such as the overlay teardown, that may borrow the slot again. The
// flush finishes that teardown before the caller goes on.
void close_active_standalone_dropdown() {
    std::optional<ActiveDropdown> taken;
    {
        auto slot = active_slot().borrow_mut();
        taken.swap(*slot);
    }
    if (!taken) return;
    taken->is_open.set(false);
    reactive::flush_sync();
}

// The view of the open stand-alone dropdown, or nullopt when none is recorded.
std::optional<ViewId> active_standalone_dropdown() {
    const auto slot = active_slot().borrow();
    if (!*slot) return std::nullopt;
    return (*slot)->view_id;
}

// ---- Button state ----

struct DropdownButtonState::Core {
    // Core is held through a shared_ptr that every effect closure captures, so the closures always
    // reach live state. The first group of fields is copied from the view at construction.
    std::optional<reactive::MaybeReadSignal<std::string>> reactive_label;
    std::vector<DropdownItem> items;
    std::string label;
    DropdownButtonTheme theme;
    // Optional shared index of the chosen item, written by the list and read when it paints its
    // check mark.
    std::optional<reactive::RwSignal<std::size_t>> selected;
    // A non-null coordinator marks a menu-bar title, whose menus the coordinator opens instead of
    // this state's own list.
    std::shared_ptr<MenuSessionCoordinator> coordinator;
    DropdownVariant variant = DropdownVariant::Field;
    // Set only for the MenuBar variant, from the parsed label.
    std::optional<std::uint64_t> mnemonic_index;
    ViewId view_id = ViewId::null();
    // Written at paint when the button moves; the overlay effect depends on it to place the list
    // again.
    reactive::RwSignal<Point> position = reactive::create_signal(Point{});
    reactive::RwSignal<std::string> label_text = reactive::create_signal(std::string());
    reactive::RwSignal<IconId> icon = reactive::create_signal(IconId{});
    reactive::RwSignal<bool> is_open = reactive::create_signal(false);
    reactive::RwSignal<bool> hovered = reactive::create_signal(false);
    // Highlighted row, shared with the list's state, which moves it with pointer and arrow keys.
    reactive::RwSignal<std::optional<std::size_t>> highlighted =
        reactive::create_signal(std::optional<std::size_t>{});
    // True from an open request until the overlay effect finishes closing; while it is true a
    // click does not open again.
    reactive::RwSignal<bool> overlay_active = reactive::create_signal(false);
    // Computed once at construction; it is the list's minimum width and part of the anchor width.
    float width = 0.0f;
    bool icon_only = false;
    // Created in on_mount before the inner button is built, which needs it for its output.
    std::optional<reactive::RwSignal<canvas::ClickList>> click_list;
    // Exists only for titles: true while the coordinator names this view as its active button.
    std::optional<reactive::RwSignal<bool>> active_title;
    std::optional<ViewId> inner;
    std::optional<ViewId> overlay_id;
    // Equal to width until a list is created, then the list's measured width.
    float content_width = 0.0f;
    std::vector<reactive::EffectId> effects;

    bool is_title() const { return coordinator != nullptr; }
    void run_click();
    void build_inner_button();
    void run_overlay();
    void place_list(ViewId list);
};

// Copies the view's configuration. The label text starts mnemonic-free for MenuBar, and the icon
// is read once, untracked. Example: an empty label with an icon named gives icon_only = true.
DropdownButtonState::DropdownButtonState(const DropdownButton& view)
    : core_(std::make_shared<Core>()) {
    Core& c = *core_;
    c.reactive_label = view.reactive_label;
    c.items = view.items;
    c.label = view.label;
    c.theme = view.theme;
    c.selected = view.selected;
    c.coordinator = view.coordinator;
    c.variant = view.variant;
    if (view.variant == DropdownVariant::MenuBar) {
        const canvas::ParsedMnemonic parsed = canvas::parse_mnemonic(view.label);
        c.mnemonic_index = parsed.index;
        c.label_text.set(parsed.display_text);
    } else {
        c.label_text.set(view.label);
    }
    const std::string icon_name = view.icon ? view.icon->get_untracked() : std::string();
    c.icon.set(IconId::from(icon_name));
    c.width = view.calculate_width();
    c.icon_only = view.label.empty() && !icon_name.empty();
    c.content_width = c.width;
}

// Disposes whatever effects are still registered; on_unmount clears the list, so each effect is
// disposed once.
DropdownButtonState::~DropdownButtonState() {
    for (const reactive::EffectId id : core_->effects) reactive::dispose_effect(id);
}

// Runs as an effect that tracks click_list. Clearing the list re-runs it, and the empty list makes
// that run return at once.
void DropdownButtonState::Core::run_click() {
    const canvas::ClickList clicks = click_list->get();
    if (clicks.empty()) return;
    reactive::suspend_effect([&] {
        click_list->set({});
        if (coordinator) {
            // During a session the pointer has already moved the session to this title on its
            // way here, so a click on a title closes the open menu, and a click without a
            // session opens the title's menu. The press did not dismiss the menu (the popup
            // hangs from the bar): the click decides alone, whatever flushes ran between the
            // press and the release.
            if (coordinator->is_session_active()) {
                coordinator->end_session();
            } else {
                coordinator->request_session(view_id);
            }
        } else if (is_open.get_untracked()) {
            forget_if_active(view_id);
            is_open.set(false);
        } else if (!overlay_active.get_untracked()) {
            close_active_standalone_dropdown();
            is_open.set(true);
            overlay_active.set(true);
            set_active_standalone_dropdown(view_id, is_open);
        }
        // Closing: a list that is being torn down is not reopened.
    });
    // Flushes so the overlay effect opens or closes the list before the click handling returns.
    reactive::flush_sync();
}

// Builds the inner button once; on_mount creates click_list, and active_title for titles, before
// the structural effect calls this.
void DropdownButtonState::Core::build_inner_button() {
    if (inner) return;
    canvas::ButtonView button;
    button.text = reactive::MaybeRwSignal<std::string>(label_text);
    button.output = reactive::MaybeRwSignal<canvas::ClickList>(*click_list);
    switch (variant) {
        case DropdownVariant::Field:
            button.style = canvas::ButtonStyle::dropdown_field();
            break;
        case DropdownVariant::MenuBar:
            button.style = canvas::ButtonStyle::menu_bar();
            break;
        case DropdownVariant::Plain:
            button.style = canvas::ButtonStyle{};
            break;
    }
    // Each inner button gets its own text metrics.
    button.text_metrics = canvas::create_shared_text_metrics();
    button.hover_signal = hovered;
    // A title shows as pressed while it is the coordinator's active button; a stand-alone dropdown
    // shows as pressed while its list is open.
    button.active_signal = is_title() ? *active_title : is_open;
    // Field always shows the chevron after the text, so the icon signal is not shown for that
    // variant.
    if (variant == DropdownVariant::Field) {
        button.icon = IconId::from(DROPDOWN_CHEVRON_ICON);
        button.icon_position = canvas::IconPosition::AfterText;
    } else {
        button.icon = reactive::MaybeReadSignal<IconId>(icon);
    }
    // A button with no label but an icon drops the text slot, whatever the variant set before.
    if (icon_only) button.icon_position = canvas::IconPosition::WithoutText;
    button.notify_on_focus = false;
    button.mnemonic_index = mnemonic_index;
    inner = canvas::create_child_in_effect(std::move(button), view_id);
}

void DropdownButtonState::on_mount(canvas::ViewContext& ctx) {
    // The order matters: click_list and active_title must exist before the structural effect
    // builds the inner button. Every effect created here is recorded for disposal.
    const std::shared_ptr<Core> core = core_;
    core->view_id = ctx.view_id;
    // Creates the effect with tracking suspended and records its id in core->effects.
    const auto effect = [&](auto body) {
        core->effects.push_back(reactive::suspend_effect(
            [&] { return reactive::create_effect_with_kind(std::move(body)); }));
    };

    if (core->reactive_label) {
        // The first run happens inside mounting, where the tree cannot take a flush.
        effect([core, first = true]() mutable {
            const std::string value = shown_label(core->variant, core->reactive_label->get());
            const bool mounting = std::exchange(first, false);
            // An unchanged value skips the write and the layout invalidation.
            if (core->label_text.get_untracked() == value) return;
            core->label_text.set(value);
            canvas::queue_layout_invalidation(core->view_id);
            if (!mounting) reactive::flush_sync();
        });
    }

    core->click_list = reactive::create_signal(canvas::ClickList{});
    effect([core] { core->run_click(); });

    if (!core->is_title()) {
        // Only stand-alone dropdowns take part in click-outside dismissal; titles are closed by
        // their coordinator.
        install_click_outside_dismiss();
        const LightDismissSignal dismiss = get_or_create_light_dismiss_signal();
        effect([core, dismiss] {
            // Closes only on a raised dismiss signal while open, dropping this dropdown from the
            // slot first.
            if (!dismiss.get()) return;
            if (!core->is_open.get_untracked()) return;
            forget_if_active(core->view_id);
            core->is_open.set(false);
            reactive::flush_sync();
        });
    }

    if (core->is_title()) {
        core->active_title = reactive::create_signal(false);
        effect([core] {
            // The signal is written only when the value changes.
            const bool active = core->coordinator->active_button() == core->view_id;
            if (core->active_title->get_untracked() != active) core->active_title->set(active);
        });
    }

    // With no dependencies this runs once and builds the inner button.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {}, [core] { reactive::suspend_effect([&] { core->build_inner_button(); }); }));

    if (core->is_title()) {
        // The pointer coming onto a title during a session moves the session there. Only a
        // change of the hover runs this: a session that starts (from an access key) while the
        // pointer rests on another title opens the menu it was asked for.
        effect([core] {
            if (!core->hovered.get()) return;
            bool active = false;
            {
                reactive::SuspendEffectGuard untracked;
                active = core->coordinator->is_session_active();
            }
            if (active) core->coordinator->request_session(core->view_id);
        });
        // Titles stop here: they have no overlay effect of their own.
        return;
    }

    // Re-runs when is_open changes and when the painted position moves, which creates, places
    // again or destroys the list.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {core->is_open.id(), core->position.id()},
        [core] { reactive::suspend_effect([&] { core->run_overlay(); }); }));
}

void DropdownButtonState::on_unmount(canvas::ViewContext&) {
    Core& c = *core_;
    // Clears the open state before its list is torn down here.
    if (c.is_open.get_untracked()) c.is_open.set(false);
    // The list goes with its button; the effects that would tear it down go now too.
    if (c.overlay_id) canvas::destroy_view_in_effect(*std::exchange(c.overlay_id, std::nullopt));
    c.overlay_active.set(false);
    // Disposed here and cleared, so the destructor does not dispose them a second time.
    for (const reactive::EffectId id : c.effects) reactive::dispose_effect(id);
    c.effects.clear();
}

// Entering during an active session also moves the session here, alongside the hover effect. Both
// hover changes repaint the button.
EventResult DropdownButtonState::on_event(const canvas::ViewEvent& event,
                                          canvas::ViewContext& ctx) {
    namespace ev = canvas::view_event;
    if (std::holds_alternative<ev::MouseEnter>(event)) {
        if (log::enabled(log::Level::Info, COMMANDS)) {
            log::write(log::Level::Info, "[DropdownButton] MouseEnter", COMMANDS);
        }
        core_->hovered.set(true);
        if (core_->coordinator && core_->coordinator->is_session_active()) {
            core_->coordinator->request_session(core_->view_id);
        }
        ctx.tree.mark_needs_paint(ctx.view_id);
        return EventResult::Handled;
    }
    if (std::holds_alternative<ev::MouseLeave>(event)) {
        if (log::enabled(log::Level::Info, COMMANDS)) {
            log::write(log::Level::Info, "[DropdownButton] MouseLeave", COMMANDS);
        }
        core_->hovered.set(false);
        ctx.tree.mark_needs_paint(ctx.view_id);
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

// Records the painted position for list placement, writing it only when it changes so the overlay
// effect does not re-run on every frame. Titles report their bounds to the coordinator.
void DropdownButtonState::record_render_ops(canvas::PaintContext& paint) {
    Core& c = *core_;
    const Point at = paint.absolute_position;
    const Point was = c.position.get_untracked();
    // NaN never equals itself, so a NaN position is always written again.
    if (!(at.x == was.x) || !(at.y == was.y)) c.position.set(at);
    if (c.coordinator) {
        c.coordinator->report_button_bounds(c.view_id,
                                            Rect{at.x, at.y, paint.size.width, paint.size.height});
    }
}

// The accessors below expose Core's signals and fields; the references stay valid while the state
// lives.
const reactive::RwSignal<bool>& DropdownButtonState::is_open() const {
    return core_->is_open;
}
const reactive::RwSignal<bool>& DropdownButtonState::overlay_active() const {
    return core_->overlay_active;
}
const reactive::RwSignal<std::optional<std::size_t>>& DropdownButtonState::highlighted() const {
    return core_->highlighted;
}
const reactive::RwSignal<std::string>& DropdownButtonState::label_text() const {
    return core_->label_text;
}
const reactive::RwSignal<IconId>& DropdownButtonState::icon() const {
    return core_->icon;
}
std::optional<std::uint64_t> DropdownButtonState::mnemonic_index() const {
    return core_->mnemonic_index;
}
std::optional<ViewId> DropdownButtonState::inner_button() const {
    return core_->inner;
}
std::optional<ViewId> DropdownButtonState::list_view() const {
    return core_->overlay_id;
}
float DropdownButtonState::width() const {
    return core_->width;
}

// ---- The list ----

void DropdownButtonState::Core::place_list(ViewId list) {
    // Places the list under the button's painted position inside the root bounds, using the
    // dropdown overlay rules.
    const std::optional<Rect> window = canvas::get_root_bounds_in_effect();
    // Without a laid-out root the list keeps its bounds until the next placement.
    if (!window) return;
    const Point at = position.get_untracked();
    const float h = list_height(items.size(), theme);
    // The anchor is at least as wide as the list and as tall as the theme's button height,
    // whatever the variant.
    const Rect anchor{at.x, at.y, std::max(content_width, width), theme.height};
    const Point p = canvas::compute_overlay_position(
        anchor, *window, canvas::OverlayPositionConfig::dropdown(), content_width, h);
    canvas::set_view_bounds_in_effect(list, Rect{p.x, p.y, content_width, h});
}

// Open with a list: place it again. Open without a list: create, place and focus it. Closed:
// destroy any list, then allow reopening.
void DropdownButtonState::Core::run_overlay() {
    if (is_open.get_untracked()) {
        if (overlay_id) {
            place_list(*overlay_id);
            return;
        }
        DropdownOverlay list;
        list.items = items;
        list.theme = theme;
        list.highlighted = highlighted;
        list.is_open = is_open;
        list.label_text = label_text;
        list.icon = icon;
        list.selected = selected;
        // The button's width is the list's minimum, so the list is never narrower than its button.
        list.min_width = width;
        // Measured before the list is moved into the overlay.
        const float w = list.calculate_content_width();
        // Hung from the button: a press on the button is not a press outside the list, so the
        // click that follows closes the list instead of the press closing it and the release
        // opening it again.
        const ViewId id = canvas::create_anchored_overlay_on_layer_in_effect(
            std::move(list), MENU_LAYER, view_id, canvas::DISMISS_CLICK_OUTSIDE);
        overlay_id = id;
        content_width = w;
        place_list(id);
        // Focus goes to the list so keys reach it and a later blur closes it.
        canvas::set_focus_in_effect(id);
        return;
    }
    // overlay_id is cleared before destruction, so a re-run never sees the old list.
    if (const std::optional<ViewId> list = std::exchange(overlay_id, std::nullopt)) {
        // A list the tree already removed (a press outside) leaves the focus where the press
        // put it; a list closed from inside hands the keyboard back to the button.
        const bool alive = canvas::get_view_bounds_in_effect(*list).has_value();
        canvas::destroy_view_in_effect(*list);
        if (alive) canvas::set_focus_in_effect(inner.value_or(view_id));
    }
    // Ends the teardown; from here a click can open the list again.
    overlay_active.set(false);
}

// Each row is label width plus the text inset, plus the icon and its gap when present, plus 12.
// Example: a 60-wide label without an icon gives 60 + 24 + 12 = 96, then the minimums apply.
float DropdownOverlay::calculate_content_width() const {
    const std::shared_ptr<canvas::TextMetrics> metrics = shared_text_metrics();
    float widest = 0.0f;
    for (const DropdownItem& item : items) {
        if (item.separator) continue;
        const float text =
            item.label.empty()
                ? 0.0f
                : metrics->measure_run(item.label, row_font(), std::nullopt).layout->bounds.width;
        const bool has_icon = !item.icon.get_untracked().empty();
        widest = std::max(
            widest,
            text + (has_icon ? ROW_TEXT_X + theme.icon_size + theme.icon_gap : ROW_TEXT_X) + 12.0f);
    }
    return std::max(std::max(widest, min_width), DROPDOWN_LIST_MIN_WIDTH);
}

std::unique_ptr<canvas::ViewState> DropdownOverlay::create_state() const {
    return std::make_unique<DropdownOverlayState>(*this);
}

reactive::MaybeReadSignal<float> DropdownOverlay::intrinsic_width() const {
    return calculate_content_width();
}

reactive::MaybeReadSignal<float> DropdownOverlay::intrinsic_height() const {
    return list_height(items.size(), theme);
}

canvas::EventConfig DropdownOverlay::event_config() const {
    canvas::EventConfig config;
    // Pointer and key events go to the list. It is focusable and a tab stop.
    config.mask = {true, true, true, true, false};
    config.focusable = true;
    // Blur must reach the list: losing the focus closes it.
    config.focus_protocol = true;
    config.tab_stop = true;
    return config;
}

// Shares the highlight, open, label, icon and selection signals with the button's core; the row
// text colours are resolved once, here.
DropdownOverlayState::DropdownOverlayState(const DropdownOverlay& view)
    : items_(view.items),
      highlighted_(view.highlighted),
      is_open_(view.is_open),
      label_text_(view.label_text),
      icon_(view.icon),
      selected_(view.selected),
      theme_(view.theme),
      row_tokens_(MenuItemThemeTokens::from_theme()),
      view_id_(ViewId::null()),
      text_metrics_(shared_text_metrics()) {}

bool DropdownOverlayState::selectable(std::size_t index) const {
    // The bounds check comes first, so an index past the end is never read.
    return index < items_.size() && items_[index].enabled && !items_[index].separator;
}

// A negative y clamps to row 0. A zero item_height makes the quotient infinite or NaN and gives
// nullopt. Example: y = 70, item_height 28 gives 2.5, so row 2.
std::optional<std::size_t> DropdownOverlayState::row_at(float y) const {
    const float row = std::max(0.0f, y) / theme_.item_height;
    if (!std::isfinite(row)) return std::nullopt;
    const auto index = static_cast<std::size_t>(row);
    if (index >= items_.size()) return std::nullopt;
    return index;
}

// Highlights the first selectable row; if no row is selectable, the highlight is left as it was.
void DropdownOverlayState::on_mount(canvas::ViewContext& ctx) {
    view_id_ = ctx.view_id;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (selectable(i)) {
            highlighted_.set(i);
            return;
        }
    }
}

EventResult DropdownOverlayState::on_event(const canvas::ViewEvent& event,
                                           canvas::ViewContext& ctx) {
    namespace ev = canvas::view_event;
    using canvas::KeyCode;
    const EventResult result = std::visit(
        [&](const auto& e) -> EventResult {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::MouseMove>) {
                const auto row = row_at(e.y);
                // Moving over a separator or a disabled row keeps the previous highlight.
                if (!row || !selectable(*row)) return EventResult::NotHandled;
                highlighted_.set(*row);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, ev::MouseDown>) {
                if (e.button.kind() != canvas::MouseButton::Kind::Left)
                    return EventResult::NotHandled;
                const auto row = row_at(e.y);
                // A press on a non-selectable row is still Handled; select_item ignores it.
                if (!row) return EventResult::NotHandled;
                select_item(*row);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, ev::KeyDown>) {
                switch (e.key) {
                    case KeyCode::Enter:
                    case KeyCode::Space: {
                        // Enter or Space with nothing highlighted is not handled.
                        const auto row = highlighted_.get_untracked();
                        if (!row) return EventResult::NotHandled;
                        select_item(*row);
                        return EventResult::Handled;
                    }
                    case KeyCode::ArrowDown:
                        move_selection(1);
                        return EventResult::Handled;
                    case KeyCode::ArrowUp:
                        move_selection(-1);
                        return EventResult::Handled;
                    case KeyCode::Escape:
                        close();
                        return EventResult::Handled;
                    default:
                        return EventResult::NotHandled;
                }
            } else if constexpr (std::is_same_v<E, ev::Blur>) {
                close();
                return EventResult::Handled;
            } else {
                return EventResult::NotHandled;
            }
        },
        event);
    // Every handled event repaints the list.
    if (result == EventResult::Handled) ctx.tree.mark_needs_paint(ctx.view_id);
    return result;
}

// Steps with wrap-around, skipping rows that cannot be chosen. With no highlight, a down step
// starts from the last row and so lands on row 0. Example: n = 4, at 0, step -1 gives ((-1 % 4) +
// 4) % 4 = 3. After n tries with nothing selectable, the highlight is unchanged.
void DropdownOverlayState::move_selection(int step) {
    const auto n = static_cast<long>(items_.size());
    if (n == 0) return;
    const std::optional<std::size_t> current = highlighted_.get_untracked();
    long at = current ? static_cast<long>(*current) : (step > 0 ? n - 1 : 0);
    for (long tried = 0; tried < n; ++tried) {
        at = ((at + step) % n + n) % n;
        if (selectable(static_cast<std::size_t>(at))) {
            highlighted_.set(static_cast<std::size_t>(at));
            return;
        }
    }
}

// The item is copied before signals are written and flushed. The selection is written and flushed
// first, then the label, icon and callback, and the list closes last.
void DropdownOverlayState::select_item(std::size_t index) {
    if (!selectable(index)) return;
    const DropdownItem item = items_[index];
    if (selected_) {
        selected_->set(index);
        reactive::flush_sync();
    }
    label_text_.set(item.label);
    icon_.set(IconId::from(item.icon.get_untracked()));
    // The callback runs only when the optional is set and holds a callable.
    if (item.on_select && *item.on_select) (*item.on_select)();
    close();
}

// The button's overlay effect sees is_open false and destroys this list during the flush.
void DropdownOverlayState::close() {
    is_open_.set(false);
    reactive::flush_sync();
}

// Draws the bordered, shadowed frame, then clips the background and rows to the list's bounds.
void DropdownOverlayState::record_render_ops(canvas::PaintContext& paint) {
    const auto [w, h] = paint.size;
    canvas::ImmediateRenderer& r = paint.renderer;
    const auto shadow =
        canvas::view_tree::theme::view_tree_theme_or_init().get_untracked().shadows[POPUP_SHADOW];
    const Color shadow_color{shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a};
    r.draw_rect_with_shadow(canvas::TRANSPARENT, theme_.list_border, shadow_color, 0.0f, 0.0f, w, h,
                            4.0f, 1.0f, shadow.offset_x, shadow.offset_y, shadow.blur,
                            shadow.spread);
    r.queue_push_clip(0.0f, 0.0f, w, h);
    r.draw_rect(theme_.list_background, 0.0f, 0.0f, w, h);
    const std::optional<std::size_t> highlighted = highlighted_.get();
    // No row index reaches SIZE_MAX, so it stands for "nothing chosen".
    const std::size_t selected = selected_ ? selected_->get() : SIZE_MAX;
    const float row_h = theme_.item_height;
    // Vertical offset that centres 14-unit text in a row; with item_height 28 it is 7.
    const float t = (row_h - ROW_TEXT_SIZE) / 2.0f;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DropdownItem& item = items_[i];
        const float y = static_cast<float>(i) * row_h;
        if (item.separator) {
            // A separator is a 1-unit line across the middle of its row, inset 8 on each side.
            r.draw_rect(theme_.separator_color, 8.0f, y + row_h / 2.0f, w - 16.0f, 1.0f);
            continue;
        }
        // Only enabled rows show the highlight background.
        if (highlighted == i && item.enabled) {
            r.draw_rect(theme_.item_hover_background, 1.0f, y, w - 2.0f, row_h);
        }
        // The list is filled with the menu panel's colour, so its rows take the menu rows'
        // text colours: the bar's title colour can be the panel's own and leave them unseen.
        const Color c = !item.enabled      ? DISABLED_ROW_TEXT
                        : highlighted == i ? row_tokens_.text_hover
                                           : row_tokens_.text_idle;
        // The check mark marks the chosen index in the left gutter.
        if (selected == i) {
            r.draw_text_run(text_metrics_->measure_run("\u2713", row_font(), std::nullopt),
                            CHECK_MARK_COLOR, 8.0f, y + t);
        }
        float text_x = ROW_TEXT_X;
        const std::string icon = item.icon.get_untracked();
        if (!icon.empty()) {
            // The icon is tinted with the row's text colour and centred vertically in the row.
            r.draw_svg_icon(icon, c, ROW_TEXT_X, y + (row_h - theme_.icon_size) / 2.0f,
                            theme_.icon_size);
            text_x = ROW_TEXT_X + theme_.icon_size + theme_.icon_gap;
        }
        if (!item.label.empty()) {
            r.draw_text_run(text_metrics_->measure_run(item.label, row_font(), std::nullopt), c,
                            text_x, y + t);
        }
    }
    r.queue_pop_clip();
}

}  // namespace zelkor::menu
