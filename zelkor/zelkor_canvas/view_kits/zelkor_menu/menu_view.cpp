/*
 * Implements a popup menu view. MenuView measures its content, lays out rows as a flex column and
 * creates a MenuViewState, which copies that description into a shared Core. On mount, Core gets
 * its view id, a SubmenuManager with parent hooks, and four effects: one builds the rows once, one
 * turns selection changes into hover intent, one shows or hides the submenu named by
 * submenu_request, and one moves focus to focus_target. Keys and hover ticks only write these
 * signals and let the effects act. Unmount closes the submenus above this popup, drops its stack
 * entry and disposes every effect it made.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_activation.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

// ---- Sections ----
// Description: sizes, layout, events
// Core: the state shared with the popup's effects
// Selection and activation
// Submenus: request, hover effect, tick, submenu effect
// State: mount, unmount, events, paint

namespace zelkor::menu {

namespace {

using canvas::Rect;
using canvas::ViewId;

// Log target for all submenu and hover tracing in this file.
constexpr std::string_view HOVER = "menu::hover";

// Checks the level and target first, so the message is formatted only when it will be written.
template <typename... Args>
void hover_log(log::Level level, fmt::format_string<Args...> f, Args&&... args) {
    if (log::enabled(level, HOVER)) {
        log::write(level, fmt::format(f, std::forward<Args>(args)...), HOVER);
    }
}

// Used both for a separator's intrinsic height and for the separator row built in build_rows, so
// the two agree.
constexpr float SEPARATOR_HEIGHT = 9.0f;
// Where a submenu is placed when its item's row has no rectangle.
constexpr float FALLBACK_ROW_HEIGHT = 28.0f;
// The popup entry of the view-tree theme's shadow list.
constexpr std::size_t POPUP_SHADOW = 7;

// Checkbox and radio items need the check column.
bool is_checkable(const MenuItem& item) {
    return item.kind == MenuItemKind::Checkbox || item.kind == MenuItemKind::Radio;
}

// Falls back to a default MenuShadow when the theme is not initialized. The untracked read adds no
// reactive dependency. The theme's shadow list must hold at least POPUP_SHADOW + 1 entries.
MenuShadow popup_shadow() {
    if (!canvas::view_tree::theme::is_view_tree_theme_initialized()) return {};
    const auto theme = canvas::view_tree::theme::view_tree_theme().get_untracked();
    const auto& s = theme.shadows[POPUP_SHADOW];
    return {Color{s.color.r, s.color.g, s.color.b, s.color.a}, s.offset_x, s.offset_y, s.blur,
            s.spread};
}

}  // namespace

// ---- Description ----

MenuView::MenuView(MenuItems list)
    : items(std::move(list)),
      selected_index(reactive::create_signal<std::optional<std::size_t>>(std::nullopt)),
      text_metrics(shared_text_metrics()),
      view_tokens(MenuViewThemeTokens::from_theme()),
      border_color(view_tokens.border),
      border_width(view_tokens.border_width),
      corner_radius(view_tokens.corner_radius),
      shadow(popup_shadow()) {}

// The state copies each field it needs out of this description into its Core.
std::unique_ptr<canvas::ViewState> MenuView::create_state() const {
    return std::make_unique<MenuViewState>(*this);
}

// Sums the column widths: check (24 when any item is checkable), icon (24 when any has one),
// widest label, widest shortcut, and the submenu arrow (16), plus fixed gaps of 16, 4, 4 and 32.
// Example: padding 8 and 8, no check or icon items, label 60, shortcut 40, no submenu: 16 + 16 + 4
// + 4 + 60 + 4 + 32 + 40 + 4 = 180, then clamped.
reactive::MaybeReadSignal<float> MenuView::intrinsic_width() const {
    float check = items.empty() ? 4.0f : 4.0f;
    float icon = 0.0f;
    float label = 0.0f;
    float shortcut = 0.0f;
    bool any_submenu = false;
    for (const MenuItem& item : items) {
        if (is_checkable(item)) check = 24.0f;
        if (!item.icon.get_untracked().is_none()) icon = 24.0f;
        // A separator adds no label or shortcut width.
        if (item.kind == MenuItemKind::Separator) continue;
        const std::string text = display_label(item.label.get_untracked());
        label = std::max(
            label,
            text_metrics->measure_text(text, std::nullopt, MENU_TEXT_SIZE, MENU_TEXT_LINE_HEIGHT)
                ->bounds.width);
        if (item.shortcut) {
            shortcut =
                std::max(shortcut, text_metrics
                                       ->measure_text(item.shortcut->display_string(), std::nullopt,
                                                      MENU_TEXT_SIZE, MENU_TEXT_LINE_HEIGHT)
                                       ->bounds.width);
        }
        // Keyed on submenu_source rather than kind.
        any_submenu |= item.submenu_source != nullptr;
    }
    const float width = padding.left + padding.right + 16.0f + check + icon + 4.0f + label + 4.0f +
                        32.0f + shortcut + (shortcut > 0.0f ? 4.0f : 0.0f) +
                        (any_submenu ? 16.0f : 0.0f);
    // std::clamp passes a NaN through, because every comparison with it is false, so NaN maps to
    // min_width here.
    if (std::isnan(width)) return min_width;
    return std::clamp(width, min_width, max_width);
}

// Padding plus SEPARATOR_HEIGHT per separator and the theme row height per other item. Padding 6
// and 6 with rows of 28 over [item, separator, item] gives 12 + 28 + 9 + 28 = 77.
reactive::MaybeReadSignal<float> MenuView::intrinsic_height() const {
    const float row = MenuItemThemeTokens::from_theme().row_height;
    float height = padding.top + padding.bottom;
    for (const MenuItem& item : items) {
        height += item.kind == MenuItemKind::Separator ? SEPARATOR_HEIGHT : row;
    }
    return height;
}

std::unique_ptr<canvas::LayoutAlgorithm> MenuView::layout_algorithm() const {
    auto layout = std::make_unique<canvas::FlexLayout>();
    layout->padding = padding;
    layout->gap = 0.0f;
    layout->direction = canvas::FlexDirection::Column;
    // Start without the lone-row fill: a one-item menu keeps its row at row height.
    layout->justify_content = static_cast<canvas::JustifyContent>(6);
    // Stretch gives every row the popup's full inner width.
    layout->align_items = canvas::AlignItems::Stretch;
    return layout;
}

canvas::EventConfig MenuView::event_config() const {
    canvas::EventConfig config;
    config.mask = {true, true, true, true, false};
    config.focusable = true;
    // Focus and Blur must reach the popup: focus arriving back from a submenu closes it.
    config.focus_protocol = true;
    config.tab_stop = true;
    return config;
}

// ---- Core ----

struct MenuViewState::Core {
    // The popup's own copy of the items. Rows, memos and the submenu manager read from it.
    MenuItems items;
    // Shared with every row through parent_selected_index, so hovering a row and pressing keys
    // move the same selection.
    reactive::MaybeRwSignal<std::optional<std::size_t>> selected_index{
        std::optional<std::size_t>()};
    ReactiveColumnWidths column_widths;
    // Null until on_mount.
    ViewId own_view_id;
    // Absolute position and size from the latest paint. Submenus are anchored to it.
    Rect paint_bounds{};
    // One id per item, separators included, so child_ids[i] is the row of items[i].
    std::vector<ViewId> child_ids;
    // Null until on_mount.
    std::shared_ptr<SubmenuManager> submenu_manager;
    HoverIntentManager hover_intent;
    // The item whose submenu is wanted. The submenu effect reruns on each write.
    reactive::RwSignal<std::optional<SubmenuRequest>> submenu_request =
        reactive::create_signal<std::optional<SubmenuRequest>>(std::nullopt);
    // Set by the Right key. It is consumed only when a submenu is actually shown, and then focuses
    // that submenu.
    reactive::RwSignal<bool> focus_submenu_on_open = reactive::create_signal(false);
    // A one-shot focus request. The focus effect applies it and clears it.
    reactive::RwSignal<std::optional<ViewId>> focus_target =
        reactive::create_signal<std::optional<ViewId>>(std::nullopt);
    std::optional<MenuBoundaryHandler> boundary_handler;
    std::shared_ptr<canvas::TextMetrics> text_metrics;
    MenuViewThemeTokens view_tokens;
    Color border_color;
    float border_width = 1.0f;
    float corner_radius = 10.0f;
    MenuShadow shadow;
    std::function<void(ViewId)> on_unmounted;
    std::function<void()> on_return_to_parent;
    // A submenu asked for before the first paint, tried again once the popup has bounds.
    bool retry_after_paint = false;
    // Every effect (memos included) made for this popup; disposed when it leaves the tree.
    std::vector<reactive::EffectId> effects;

    // Indices of every non-separator item, ascending. Disabled items are included.
    std::vector<std::size_t> selectable() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != MenuItemKind::Separator) out.push_back(i);
        }
        return out;
    }
    // An untracked read, so callers inside effects do not subscribe to the selection.
    std::optional<std::size_t> selected() const { return read_untracked(selected_index); }
    void select(std::size_t index) { selected_index.set(index); }
    bool has_active_submenu() const {
        return submenu_manager && submenu_manager->active_index().get_untracked().has_value();
    }

    void build_rows();
    void run_submenu_effect();
    void open_submenu_for_item(std::size_t index);
    void close_submenu();
};

// The guard makes any rerun a no-op, so the rows are built once per mount.
void MenuViewState::Core::build_rows() {
    if (!child_ids.empty()) return;
    std::vector<ViewId> ids;
    const MenuItemThemeTokens tokens = MenuItemThemeTokens::from_theme();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        if (item.kind == MenuItemKind::Separator) {
            MenuSeparatorView separator;
            separator.color = tokens.separator;
            separator.height = SEPARATOR_HEIGHT;
            separator.thickness = 1.0f;
            separator.inset = 16.0f;
            // Separators get a child too, which keeps child_ids aligned with item indices.
            ids.push_back(canvas::create_child_in_effect(std::move(separator), own_view_id));
            continue;
        }
        log::info("[MenuView::on_mount] Creating MenuItemView for '{}': enabled_signal.get()={}",
                  item.label.get_untracked(), item.enabled.get_untracked());
        MenuItemView row = MenuItemView(item.label)
                               .parent_selected_index(selected_index)
                               .with_shortcut(item.shortcut)
                               .with_command(item.command);
        row.kind = item.kind;
        row.index = i;
        row.tokens = tokens;
        row.enabled = item.enabled;
        row.column_widths.check_width = column_widths.check_width;
        row.column_widths.icon_width = column_widths.icon_width;
        row.icon = item.icon;
        row.checked = item.checked;
        row.radio_group = item.radio_group;
        row.radio_value = item.radio_value;
        // The checked state is derived from the group signal: with the group holding 2 and
        // radio_value 2, the row shows checked. The memo's id is recorded so unmount disposes it.
        if (item.radio_group) {
            const reactive::RwSignal<std::size_t> group = *item.radio_group;
            const std::size_t value = item.radio_value;
            const std::string label = item.label.get_untracked();
            const reactive::Memo<bool> memo = reactive::create_memo([group, value, label] {
                const std::size_t current = group.get();
                const bool on = current == value;
                log::info("[MenuView] Radio memo '{}': group_signal={}, ui_index={}, checked={}",
                          label, current, value, on);
                return on;
            });
            effects.push_back(memo.effect_id());
            row.checked = reactive::MaybeRwSignal<bool>(memo);
        }
        if (item.kind == MenuItemKind::Submenu) {
            row = std::move(row).with_submenu();
            // Asked again for the submenu already open, the request stays as it is.
            row.open_submenu = [request = submenu_request, i] {
                if (request.get_untracked() != SubmenuRequest{i}) request.set(SubmenuRequest{i});
            };
        }
        ids.push_back(canvas::create_child_in_effect(std::move(row), own_view_id));
    }
    // Assigned only after every child exists. The guard above relies on this being non-empty.
    child_ids = std::move(ids);
}

// ---- Selection and activation ----

void MenuViewState::select_first() {
    const auto s = core_->selectable();
    if (!s.empty()) core_->select(s.front());
}

void MenuViewState::select_last() {
    const auto s = core_->selectable();
    if (!s.empty()) core_->select(s.back());
}

// Wraps around. With selectable [0, 2, 3], 0 goes to 2 and 3 goes to 0. No selection, or a
// selection outside the list, goes to the first.
void MenuViewState::select_next() {
    const auto s = core_->selectable();
    if (s.empty()) return;
    const std::optional<std::size_t> current = core_->selected();
    const auto it = current ? std::find(s.begin(), s.end(), *current) : s.end();
    if (it == s.end() || it + 1 == s.end()) {
        core_->select(s.front());
    } else {
        core_->select(*(it + 1));
    }
}

// No selection goes to the last entry. A selection outside the list goes to the first. The first
// wraps to the last.
void MenuViewState::select_previous() {
    const auto s = core_->selectable();
    if (s.empty()) return;
    const std::optional<std::size_t> current = core_->selected();
    if (!current) {
        core_->select(s.back());
        return;
    }
    const auto it = std::find(s.begin(), s.end(), *current);
    if (it == s.end()) {
        core_->select(s.front());
    } else if (it == s.begin()) {
        core_->select(s.back());
    } else {
        core_->select(*(it - 1));
    }
}

void MenuViewState::activate_selected() {
    const std::optional<std::size_t> current = core_->selected();
    // An empty or out-of-range selection does nothing.
    if (!current || *current >= core_->items.size()) return;
    // A copy, so the item stays valid while closing runs.
    const MenuItem item = core_->items[*current];
    switch (item.kind) {
        case MenuItemKind::Separator:
            return;
        case MenuItemKind::Submenu:
            // Enter or Space on a submenu item opens and focuses the submenu, as Right does.
            handle_right_arrow();
            return;
        case MenuItemKind::Action:
        case MenuItemKind::Checkbox:
        case MenuItemKind::Radio:
            // The same as a click on the row: a disabled item does nothing, a radio item
            // chooses its value, and the menus close before the command runs.
            activate_item(item, [this] { close(MenuBoundaryEvent::CloseFlag::ItemActivated); });
            return;
    }
}

// With a boundary handler, the close goes only to its on_boundary (if any) and the light-dismiss
// signal is left alone. Otherwise Escape maps to CloseAllReason::Escape and every other flag maps
// to ItemActivated.
void MenuViewState::close(MenuBoundaryEvent::CloseFlag flag) {
    if (core_->boundary_handler) {
        if (core_->boundary_handler->on_boundary) {
            (*core_->boundary_handler->on_boundary)(MenuBoundaryEvent::close(flag));
        }
        return;
    }
    if (const auto signal = get_light_dismiss_signal()) {
        signal->set(flag == MenuBoundaryEvent::CloseFlag::Escape ? CloseAllReason::Escape
                                                                 : CloseAllReason::ItemActivated);
    }
}

// On an enabled item with a submenu source: if no submenu or another item's submenu is requested,
// it asks for this one and marks it for focus. If this one is already requested, it focuses the
// open submenu view. Any other item hands next_menu to the boundary handler.
void MenuViewState::handle_right_arrow() {
    Core& c = *core_;
    const std::optional<std::size_t> current = c.selected();
    if (current && *current < c.items.size() && c.items[*current].enabled.get_untracked() &&
        c.items[*current].submenu_source) {
        const std::optional<SubmenuRequest> request = c.submenu_request.get_untracked();
        if (!request || request->item_index != *current) {
            c.focus_submenu_on_open.set(true);
            c.open_submenu_for_item(*current);
        } else if (c.submenu_manager) {
            if (const auto open = c.submenu_manager->active_submenu_view_id()) {
                c.focus_target.set(*open);
            }
        }
        return;
    }
    if (c.boundary_handler && c.boundary_handler->on_boundary) {
        (*c.boundary_handler->on_boundary)(MenuBoundaryEvent::next_menu());
    }
}

// Works in three steps. It first closes this popup's own open submenu. Failing that, a popup on
// the stack with a parent goes back to its parent. Otherwise previous_menu goes to the boundary
// handler.
void MenuViewState::handle_left_arrow() {
    Core& c = *core_;
    if (c.has_active_submenu()) {
        c.close_submenu();
        return;
    }
    if (const auto entry = MenuStack::get_entry(c.own_view_id); entry && entry->parent_menu_id) {
        // The parent closes this submenu and takes the focus back itself: an effect of this
        // popup could not move the focus once the popup is gone.
        if (c.on_return_to_parent) {
            c.on_return_to_parent();
        } else {
            c.focus_target.set(*entry->parent_menu_id);
        }
        return;
    }
    if (c.boundary_handler && c.boundary_handler->on_boundary) {
        (*c.boundary_handler->on_boundary)(MenuBoundaryEvent::previous_menu());
    }
}

// ---- Submenus ----

void MenuViewState::Core::open_submenu_for_item(std::size_t index) {
    const std::optional<SubmenuRequest> request = submenu_request.get_untracked();
    // Skips the write when this item is already requested, so the submenu effect does not rerun
    // for it.
    if ((request && request->item_index == index) || index >= items.size()) return;
    const MenuItem& item = items[index];
    // Disabled items and items without a submenu source never open one.
    if (!item.enabled.get_untracked() || !item.submenu_source) return;
    hover_log(log::Level::Info, "[MenuView {}] Opening submenu for item {} ('{}') - setting signal",
              canvas::debug(own_view_id), index, item.label.get_untracked());
    submenu_request.set(SubmenuRequest{index});
}

void MenuViewState::Core::close_submenu() {
    // Skips the write when nothing is requested.
    if (!submenu_request.get_untracked()) return;
    hover_log(log::Level::Info, "[MenuView {}] Closing submenu - clearing signal",
              canvas::debug(own_view_id));
    submenu_request.set(std::nullopt);
}

void MenuViewState::open_submenu_for_item(std::size_t index) {
    core_->open_submenu_for_item(index);
}

void MenuViewState::close_submenu() {
    core_->close_submenu();
}

// Runs on every paint. Only OpenSubmenu commands act here, and they open the submenu of the item
// selected now, not of the item that started the delay.
void MenuViewState::tick_hover_intent() {
    for (const HoverIntentCommand& command : core_->hover_intent.tick()) {
        if (!std::holds_alternative<HoverIntentCommand::OpenSubmenu>(command.kind)) continue;
        if (const auto current = core_->selected()) core_->open_submenu_for_item(*current);
    }
    // The open delay runs out with no event to wake an idle window: keep frames coming.
    if (std::holds_alternative<HoverIntentManager::PendingOpen>(core_->hover_intent.state())) {
        base::request_animation_frame();
    }
}

// With no request, it hides any active submenu. With a request whose submenu is already visible,
// it does nothing. Otherwise it anchors the submenu beside the requested row and shows it.
void MenuViewState::Core::run_submenu_effect() {
    const std::optional<SubmenuRequest> request = submenu_request.get_untracked();
    if (!request) {
        hover_log(log::Level::Info,
                  "[MenuView effect] submenu_request is None - checking if need to hide");
        if (!submenu_manager) {
            hover_log(log::Level::Info, "[MenuView effect] No submenu manager!");
            return;
        }
        const bool active = submenu_manager->active_index().get_untracked().has_value();
        hover_log(log::Level::Info, "[MenuView effect] has_active_submenu={}", active);
        if (active) {
            hover_log(log::Level::Info, "[MenuView effect] Hiding active submenu");
            submenu_manager->hide_active_submenu();
        }
        return;
    }
    const std::size_t i = request->item_index;
    if (submenu_manager && submenu_manager->is_submenu_visible(i)) return;
    const Rect b = paint_bounds;
    hover_log(log::Level::Info, "[MenuView effect] Menu bounds from paint: x={}, y={}, w={}, h={}",
              base::display(b.x), base::display(b.y), base::display(b.width),
              base::display(b.height));
    // Written as !(x > 0) so a NaN size also counts as unpainted.
    if (!(b.width > 0.0f) || !(b.height > 0.0f)) {
        // Not painted yet: the paint that gives the popup its bounds asks again.
        retry_after_paint = true;
        return;
    }
    // Fallback when there are no row bounds: the row is assumed FALLBACK_ROW_HEIGHT tall with
    // every earlier item the same height, so item 3 sits at b.y + 84, 28 high.
    float top = b.y + static_cast<float>(i) * FALLBACK_ROW_HEIGHT;
    float height = FALLBACK_ROW_HEIGHT;
    if (i < child_ids.size()) {
        if (const std::optional<Rect> row = canvas::get_view_bounds_in_effect(child_ids[i])) {
            // Row bounds are relative to the popup, hence the added b.y.
            top = b.y + row->y;
            height = row->height;
            hover_log(log::Level::Info,
                      "[MenuView effect] POSITIONING: item_index={}, using ACTUAL bounds: "
                      "local_y={:.1f}, abs_y={:.1f}, height={:.1f}",
                      i, row->y, top, height);
        } else {
            hover_log(log::Level::Warn,
                      "[MenuView effect] Could not get bounds for child {}, using fallback",
                      canvas::debug(child_ids[i]));
        }
    } else {
        hover_log(log::Level::Warn,
                  "[MenuView effect] No child_id at index {} (have {} children), using fallback", i,
                  child_ids.size());
    }
    // The anchor spans the popup's width and the row's vertical extent.
    const Rect anchor{b.x, top, b.width, height};
    hover_log(
        log::Level::Info, "[MenuView effect] Showing submenu for item {} ('{}') at {}", i,
        i < items.size() ? items[i].label.get_untracked() : std::string(),
        fmt::format("Rect {{ x: {}, y: {}, width: {}, height: {} }}", base::debug(anchor.x),
                    base::debug(anchor.y), base::debug(anchor.width), base::debug(anchor.height)));
    if (!submenu_manager) return;
    const std::optional<ViewId> shown = submenu_manager->show_submenu_for_item(i, anchor);
    if (!shown) return;
    // Hover intent records the open row, or a null id when the index has no child.
    hover_intent.set_state(
        HoverIntentManager::Open{i < child_ids.size() ? child_ids[i] : ViewId::null()});
    // When show_submenu_for_item fails, the flag stays set for a later successful open.
    if (focus_submenu_on_open.get_untracked()) {
        focus_submenu_on_open.set(false);
        canvas::set_focus_in_effect(*shown);
    }
}

// ---- State ----

MenuViewState::MenuViewState(const MenuView& view) : core_(std::make_shared<Core>()) {
    // Copies the description. The view id stays null until mount.
    Core& c = *core_;
    c.items = view.items;
    c.selected_index = view.selected_index;
    c.boundary_handler = view.boundary_handler;
    c.text_metrics = view.text_metrics;
    c.view_tokens = view.view_tokens;
    c.border_color = view.border_color;
    c.border_width = view.border_width;
    c.corner_radius = view.corner_radius;
    c.shadow = view.shadow;
    c.on_unmounted = view.on_unmounted;
    c.on_return_to_parent = view.on_return_to_parent;
    c.own_view_id = ViewId::null();

    const MenuItemThemeTokens tokens = MenuItemThemeTokens::from_theme();
    const bool checkable = std::any_of(c.items.begin(), c.items.end(), is_checkable);
    // The check column takes the theme width only when some item is checkable.
    c.column_widths.check_width = checkable ? tokens.check_column_width : 0.0f;
    // The memo captures its own copy of the items, not Core.
    const MenuItems items = c.items;
    const float with_icon = tokens.icon_size + 8.0f;
    // A memo over every item's icon signal, so the icon column appears or disappears as icons
    // change. Its id joins the effects disposed on unmount.
    const reactive::Memo<float> icon_width = reactive::suspend_effect([&] {
        return reactive::create_memo([items, with_icon] {
            const bool any = std::any_of(items.begin(), items.end(), [](const MenuItem& item) {
                return !item.icon.get().is_none();
            });
            return any ? with_icon : 0.0f;
        });
    });
    c.effects.push_back(icon_width.effect_id());
    c.column_widths.icon_width = icon_width;
    c.column_widths.arrow_width = tokens.arrow_column_width;
}

MenuViewState::~MenuViewState() = default;

void MenuViewState::on_mount(canvas::ViewContext& ctx) {
    // The structural effects below capture this shared pointer and keep Core alive until
    // on_unmount disposes them. The hooks and the hover effect hold only weak pointers.
    const std::shared_ptr<Core> core = core_;
    core->own_view_id = ctx.view_id;
    // The manager gets its own copy of the items.
    core->submenu_manager = std::make_shared<SubmenuManager>(core->own_view_id, core->items);
    const std::weak_ptr<Core> parent = core;
    // The first hook ignores its index: it sends focus back to this popup and drops the submenu
    // request. The second clears the request only when it names the given index, so a newer
    // request for another item survives, and it resets an Open hover state to Idle.
    core->submenu_manager->set_parent_hooks(SubmenuManager::ParentHooks{
        [parent](std::size_t) {
            if (const auto c = parent.lock()) {
                // Two structural effects of this popup answer: the submenu effect closes the
                // submenu and the focus effect focuses this popup. The runtime runs them in
                // creation order; either order leaves the same result.
                c->focus_target.set(c->own_view_id);
                c->close_submenu();
            }
        },
        [parent](std::size_t index) {
            const auto c = parent.lock();
            if (!c) return;
            const auto request = c->submenu_request.get_untracked();
            if (request && request->item_index == index) c->submenu_request.set(std::nullopt);
            if (std::holds_alternative<HoverIntentManager::Open>(c->hover_intent.state())) {
                c->hover_intent.set_state(HoverIntentManager::Idle{});
            }
        }});

    // No dependencies; the guard in build_rows keeps it to one build.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {}, [core] { reactive::suspend_effect([&] { core->build_rows(); }); }));

    // Hover effect: selection moves become hover intent. Where it meets the rows' own
    // effects, the runtime runs effects in creation order; nothing here depends on that.
    const std::weak_ptr<Core> weak = core;
    core->effects.push_back(reactive::suspend_effect([&] {
        return reactive::create_effect_with_kind(
            [weak] {
                const std::shared_ptr<Core> c = weak.lock();
                if (!c) return;
                // A tracked read: this effect reruns on every selection change. Clearing the
                // selection resets hover intent to Idle.
                const std::optional<std::size_t> selected = c->selected_index.get();
                if (!selected) {
                    c->hover_intent.set_state(HoverIntentManager::Idle{});
                    return;
                }
                const ViewId row =
                    *selected < c->child_ids.size() ? c->child_ids[*selected] : c->own_view_id;
                for (const HoverIntentCommand& command :
                     c->hover_intent.on_item_hover_start(row, c->own_view_id)) {
                    hover_log(log::Level::Info,
                              "[MenuView {}] Regular effect got hover command: {}",
                              canvas::debug(c->own_view_id), debug(command));
                    // Only closes act here; opens come from tick_hover_intent after the delay.
                    if (std::holds_alternative<HoverIntentCommand::CloseSubmenu>(command.kind)) {
                        hover_log(log::Level::Info,
                                  "[MenuView {}] Setting submenu_request to None (close submenu)",
                                  canvas::debug(c->own_view_id));
                        c->submenu_request.set(std::nullopt);
                    }
                }
            },
            reactive::EffectKind::Ordinary);
    }));

    // Reruns whenever submenu_request is written, including the rewrite made after the first
    // paint.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {core->submenu_request.id()},
        [core] { reactive::suspend_effect([&] { core->run_submenu_effect(); }); }));

    core->effects.push_back(
        reactive::create_structural_effect_with_deps({core->focus_target.id()}, [core] {
            const std::optional<ViewId> target = core->focus_target.get_untracked();
            if (!target) return;
            canvas::set_focus_in_effect(*target);
            // Clearing the target lets the same view be asked for again later and still trigger a
            // focus move.
            core->focus_target.set(std::nullopt);
        }));
}

void MenuViewState::on_unmount(canvas::ViewContext& ctx) {
    Core& c = *core_;
    // Submenus opened from this popup go with it, deepest first.
    if (const auto open =
            c.submenu_manager ? c.submenu_manager->active_submenu_view_id() : std::nullopt) {
        // Pops the open submenu and every menu above it off the stack, deepest first, and destroys
        // each view.
        for (const auto& [id, index] : cascade_close_menu(*open))
            canvas::destroy_view_in_effect(id);
    }
    // Drops this popup's own lowest entry without touching the entries below it.
    MenuStack::remove(c.own_view_id);
    for (const reactive::EffectId id : c.effects) reactive::dispose_effect(id);
    // Emptied, so live_effect_count reads 0 afterwards.
    c.effects.clear();
    // Called last, after the stack and effects are cleaned up.
    if (c.on_unmounted) c.on_unmounted(ctx.view_id);
}

EventResult MenuViewState::on_event(const canvas::ViewEvent& event, canvas::ViewContext&) {
    namespace ev = canvas::view_event;
    using canvas::KeyCode;
    if (std::holds_alternative<ev::MouseLeave>(event)) {
        // The hover effect then sees no selection and sets hover intent to Idle.
        core_->selected_index.set(std::nullopt);
        return EventResult::Handled;
    }
    if (const auto* key = std::get_if<ev::KeyDown>(&event)) {
        switch (key->key) {
            case KeyCode::Enter:
            case KeyCode::Space:
                activate_selected();
                return EventResult::Handled;
            case KeyCode::Home:
                select_first();
                return EventResult::Handled;
            case KeyCode::End:
                select_last();
                return EventResult::Handled;
            case KeyCode::ArrowDown:
                select_next();
                return EventResult::Handled;
            case KeyCode::ArrowUp:
                select_previous();
                return EventResult::Handled;
            case KeyCode::ArrowLeft:
                handle_left_arrow();
                return EventResult::Handled;
            case KeyCode::ArrowRight:
                handle_right_arrow();
                return EventResult::Handled;
            case KeyCode::Escape:
                close(MenuBoundaryEvent::CloseFlag::Escape);
                return EventResult::Handled;
            default:
                return EventResult::NotHandled;
        }
    }
    if (std::holds_alternative<ev::Focus>(event)) {
        // An open submenu stays open: a press in this popup while its submenu is open belongs
        // to the same chain. The keyboard's way back (Left) closes the submenu itself.
        if (!core_->selected()) select_first();
        return EventResult::Handled;
    }
    // Consumed with no other effect.
    if (std::holds_alternative<ev::Blur>(event)) return EventResult::Handled;
    return EventResult::NotHandled;
}

void MenuViewState::record_render_ops(canvas::PaintContext& paint) {
    Core& c = *core_;
    const auto [w, h] = paint.size;
    // Recorded before the retry below, so the rerun submenu effect sees these bounds.
    c.paint_bounds = Rect{paint.absolute_position.x, paint.absolute_position.y, w, h};
    // Retries at most once per pending request, and only when the paint has a positive size.
    if (c.retry_after_paint && w > 0.0f && h > 0.0f) {
        c.retry_after_paint = false;
        // Writing the same request again runs the submenu effect at the next flush.
        if (const auto request = c.submenu_request.get_untracked()) c.submenu_request.set(request);
    }
    // Ticking on every paint keeps the hover delay advancing while frames keep coming.
    tick_hover_intent();
    const float r = c.corner_radius;
    // First a rounded background fill, then a transparent rect that carries only the border and
    // the shadow.
    paint.renderer.draw_rect_with_custom_corners(c.view_tokens.background, canvas::TRANSPARENT,
                                                 canvas::TRANSPARENT, 0.0f, 0.0f, w, h, r, r, r, r,
                                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    paint.renderer.draw_rect_with_shadow(canvas::TRANSPARENT, c.border_color, c.shadow.color, 0.0f,
                                         0.0f, w, h, r, c.border_width, c.shadow.offset_x,
                                         c.shadow.offset_y, c.shadow.blur, c.shadow.spread);
}

std::optional<std::size_t> MenuViewState::selected() const {
    return core_->selected();
}
// Returns a copy of the ids.
std::vector<ViewId> MenuViewState::child_ids() const {
    return core_->child_ids;
}
Rect MenuViewState::paint_bounds() const {
    return core_->paint_bounds;
}
std::shared_ptr<SubmenuManager> MenuViewState::submenu_manager() const {
    return core_->submenu_manager;
}
const reactive::RwSignal<std::optional<SubmenuRequest>>& MenuViewState::submenu_request() const {
    return core_->submenu_request;
}
HoverIntentManager::State MenuViewState::hover_state() const {
    return core_->hover_intent.state();
}
const ReactiveColumnWidths& MenuViewState::column_widths() const {
    return core_->column_widths;
}
// Counts recorded effects that still exist in the runtime. After unmount the list is empty, so the
// count is 0.
std::size_t MenuViewState::live_effect_count() const {
    std::size_t n = 0;
    for (const reactive::EffectId id : core_->effects) n += reactive::effect_exists(id) ? 1 : 0;
    return n;
}

}  // namespace zelkor::menu
