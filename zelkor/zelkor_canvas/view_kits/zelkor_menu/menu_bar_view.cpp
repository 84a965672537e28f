/*
 * Builds and runs a menu bar. A builder gathers titles, menus and options into a MenuBarView,
 * whose state owns a shared Core that its reactive effects capture. On mount the Core creates a
 * MenuBarCoordinator and several effects: one creates a DropdownButton child per title, one
 * mirrors the coordinator's session into the bar's own signals and a MenuRequest, one applies the
 * popup's boundary events, and one ends the session on light dismiss. A structural effect creates
 * or destroys the MenuView popup to match the request. Clicks, hovering and keys change the
 * session through the coordinator, then flush so the effects run at once.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/mnemonic.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/dropdown_button.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_commands.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

// ---- Sections ----
// Builder and description
// Core: the state shared with the bar's effects
// Session: start, dismiss, navigation, access keys
// Effects: titles, mirror, boundary, light dismiss, popup
// State: mount, events, paint

namespace zelkor::menu {

namespace {

using canvas::Point;
using canvas::Rect;
using canvas::ViewId;

constexpr float SEPARATOR_HEIGHT = 9.0f;
constexpr float POPUP_BOTTOM_PADDING = 4.0f;
// The popup starts a little left of a title the bar measured itself, so that the popup's row
// text lines up with the title's text.
constexpr float SELF_DRAWN_ANCHOR_SHIFT = 4.0f;

// Used both to measure and to draw title text, so layout and painting agree.
canvas::SizedFontSpec title_font() {
    return canvas::from_size_token(canvas::UI_FONT_SEMIBOLD(), canvas::TypographySize::Lg);
}

Color to_color(const canvas::view_tree::theme::ColorToken& c) {
    return Color{c.r, c.g, c.b, c.a};
}

std::string debug_mnemonics(const canvas::MnemonicMap& map) {
    std::string out = "{";
    for (const auto& [character, index] : map) {
        if (out.size() > 1) out += ", ";
        const char32_t c = character;
        // ASCII characters print as themselves; any other character prints as a hex escape.
        const std::string text = c < 0x80 ? std::string(1, static_cast<char>(c))
                                          : fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        out += fmt::format("'{}': {}", text, index);
    }
    return out + "}";
}

char32_t upper(char32_t c) {
    // Folds only ASCII a to z. Every other character passes through unchanged.
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

}  // namespace

// ---- Builder and description ----

MenuBarViewBuilder MenuBarViewBuilder::menu(std::string title, MenuItems items) && {
    // The four per-title vectors grow together, so index i in each refers to the same menu.
    titles_.push_back(std::move(title));
    title_labels_.emplace_back(std::nullopt);
    title_icons_.emplace_back(std::nullopt);
    menus_.push_back(std::move(items));
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::auto_open(std::size_t index) && {
    auto_open_ = index;
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::spacer_before(std::size_t index) && {
    spacer_before_ = index;
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::title_label(
    reactive::MaybeReadSignal<std::string> label) && {
    // Changes the most recently added menu. Called before any menu(), it is ignored.
    if (!title_labels_.empty()) title_labels_.back() = std::move(label);
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::title_icon(std::string icon) && {
    // Like title_label, it applies to the last menu added and does nothing before the first.
    if (!title_icons_.empty()) title_icons_.back() = std::move(icon);
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::theme_tokens(MenuBarThemeTokens tokens) && {
    theme_tokens_ = tokens;
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::metrics(MenuBarMetrics metrics) && {
    metrics_ = metrics;
    return std::move(*this);
}

MenuBarViewBuilder MenuBarViewBuilder::show_border(bool show) && {
    show_border_ = show;
    return std::move(*this);
}

MenuBarView MenuBarViewBuilder::build() && {
    // The whole menu-shortcut table is cleared first, so building a bar replaces every shortcut
    // that earlier builds registered.
    canvas::clear_menu_shortcuts();
    for (const MenuItems& items : menus_) register_menu_item_shortcuts(items);
    MenuBarView view = MenuBarView::with_menus(std::move(titles_), std::move(menus_));
    view.title_labels = std::move(title_labels_);
    view.title_icons = std::move(title_icons_);
    view.metrics = metrics_;
    view.show_border = show_border_;
    view.auto_open = auto_open_;
    view.spacer_before = spacer_before_;
    if (theme_tokens_) view.theme_tokens = *theme_tokens_;
    return view;
}

MenuBarView MenuBarView::with_menus(std::vector<std::string> titles, std::vector<MenuItems> menus) {
    MenuBarView view;
    // Sized before titles is moved from, while its size is still valid. Each entry starts as an
    // empty optional.
    view.title_labels.resize(titles.size());
    view.title_icons.resize(titles.size());
    view.titles = std::move(titles);
    view.menus = std::move(menus);
    // The builder's theme_tokens override these only when they were set.
    view.theme_tokens = MenuBarThemeTokens::from_theme();
    return view;
}

std::unique_ptr<canvas::ViewState> MenuBarView::create_state() const {
    return std::make_unique<MenuBarViewState>(*this);
}

reactive::MaybeReadSignal<float> MenuBarView::intrinsic_height() const {
    return metrics.height + metrics.padding.top + metrics.padding.bottom;
}

std::unique_ptr<canvas::LayoutAlgorithm> MenuBarView::layout_algorithm() const {
    auto layout = std::make_unique<canvas::FlexLayout>();
    layout->direction = canvas::FlexDirection::Row;
    layout->gap = 0.0f;
    // Start without the lone-item fill: a bar of one title keeps that title at its width.
    layout->justify_content = static_cast<canvas::JustifyContent>(6);
    return layout;
}

canvas::EventConfig MenuBarView::event_config() const {
    canvas::EventConfig config;
    config.mask = {true, true, true, true, false};
    config.focusable = true;
    config.tab_stop = true;
    return config;
}

// ---- Core ----

struct MenuBarViewState::Core {
    std::optional<std::size_t> spacer_before;
    std::vector<std::string> titles;
    std::vector<std::optional<reactive::MaybeReadSignal<std::string>>> title_labels;
    std::vector<std::optional<std::string>> title_icons;
    std::vector<MenuItems> menus;
    MenuBarThemeTokens theme_tokens;
    MenuBarMetrics metrics;
    bool show_border = true;
    // Titles with the access-key marker removed, in title order. These are what the bar measures
    // and draws.
    std::vector<std::string> display_titles;
    canvas::MnemonicMap mnemonics;
    ViewId view_id = ViewId::null();
    // The bar's rectangle in window coordinates as of the last paint. It stays zero until the
    // first paint.
    Rect bar_bounds{};
    // Per-title x offsets from the bar's left edge, and the widths beside them. They are
    // recomputed on every paint and are empty before the first.
    std::vector<float> title_positions;
    std::vector<float> title_widths;
    // Where keyboard navigation starts: the session's menu, as the coordinator holds it.
    std::optional<std::size_t> active_menu;

    // The title under the pointer. Mouse moves set it only during a session.
    reactive::RwSignal<std::optional<std::size_t>> hovered_index =
        reactive::create_signal(std::optional<std::size_t>{});
    // open_index and session_active are copies of the coordinator's state written by
    // mirror_session. The bar's event handling and painting read these copies.
    reactive::RwSignal<std::optional<std::size_t>> open_index =
        reactive::create_signal(std::optional<std::size_t>{});
    reactive::RwSignal<bool> session_active = reactive::create_signal(false);
    // Which menu the popup should show and where. run_popup's structural effect depends on it.
    reactive::RwSignal<std::optional<MenuRequest>> menu_request =
        reactive::create_signal(std::optional<MenuRequest>{});
    reactive::RwSignal<Color> background_color = reactive::create_signal(Color{});
    reactive::RwSignal<Color> border_color = reactive::create_signal(Color{});
    // ViewIds of the DropdownButton children. While this is empty, the bar paints the titles
    // itself.
    reactive::RwSignal<std::vector<ViewId>> title_ids =
        reactive::create_signal(std::vector<ViewId>{});
    // Set by the popup's boundary handler, and reset to none by run_boundary once handled.
    reactive::RwSignal<std::optional<MenuBoundaryEvent>> boundary_event =
        reactive::create_signal(std::optional<MenuBoundaryEvent>{});
    reactive::RwSignal<std::optional<ViewId>> open_popup =
        reactive::create_signal(std::optional<ViewId>{});
    // Written when the shown popup left the tree by a road of its own (a press outside).
    reactive::RwSignal<int> popup_lost = reactive::create_signal(0);
    // Set when the popup unmounted on its own. The next run_popup or light-dismiss pass clears it
    // and ends the session.
    bool popup_lost_pending = false;

    std::shared_ptr<canvas::TextMetrics> text_metrics;
    std::shared_ptr<MenuBarCoordinator> coordinator;
    // Consumed by the first paint that lays out titles.
    std::optional<std::size_t> pending_auto_open;
    // The index of the menu the open popup shows. A request for the same index keeps that popup.
    std::optional<std::size_t> shown_menu;
    // Makes build_titles create the children only once, even if its effect runs again.
    bool titles_built = false;
    std::vector<reactive::EffectId> effects;
    // Lets callbacks stored in the popup reach the Core without keeping it alive.
    std::weak_ptr<Core> weak_self;

    float title_offset(std::size_t index) const;
    Point anchor_for(std::size_t index) const;
    std::optional<std::size_t> hit_title(float window_x) const;
    void end();
    void build_titles();
    void mirror_session();
    void run_boundary();
    void run_popup();
    void close_popup();
};

float MenuBarViewState::Core::title_offset(std::size_t index) const {
    // Painted positions win. Before the first paint, widths and gaps are summed from the left
    // padding, e.g. padding 8, widths 40 and 50 and gap 4 give index 2 the offset 8 + 44 + 54 =
    // 106.
    if (index < title_positions.size()) return title_positions[index];
    float x = metrics.padding.left;
    for (std::size_t i = 0; i < index && i < title_widths.size(); ++i) {
        x += title_widths[i] + metrics.title_gap;
    }
    return x;
}

// Under the title's button as it was last painted; under the title as the bar measured it
// while no button has been painted. Keyboard-opened menus use the same rectangle as clicked
// ones, so a menu never opens somewhere else for being opened by a key.
Point MenuBarViewState::Core::anchor_for(std::size_t index) const {
    if (coordinator) {
        if (const std::optional<Rect> b = coordinator->button_bounds(index);
            b && b->width > 0.0f && b->height > 0.0f) {
            return {b->x, b->y + b->height};
        }
    }
    return {bar_bounds.x + title_offset(index) - SELF_DRAWN_ANCHOR_SHIFT,
            bar_bounds.y + bar_bounds.height};
}

std::optional<std::size_t> MenuBarViewState::Core::hit_title(float window_x) const {
    // Converted to bar-relative x because title_positions are relative to the bar. n guards
    // against vectors of different lengths before a paint. Intervals are half-open, so a gap
    // between titles hits nothing.
    const float px = window_x - bar_bounds.x;
    const std::size_t n = std::min({titles.size(), title_positions.size(), title_widths.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (title_positions[i] <= px && px < title_positions[i] + title_widths[i]) return i;
    }
    return std::nullopt;
}

// Ends the session through its owner; the mirror clears the bar's state and its request.
void MenuBarViewState::Core::end() {
    // Hover is cleared here because mirror_session never touches it.
    hovered_index.set(std::nullopt);
    coordinator->end_session();
}

// ---- Session ----

void MenuBarViewState::start_session(std::size_t index) {
    // An out-of-range index is ignored. The flush lets the mirror and popup effects react before
    // this returns.
    if (index >= core_->titles.size()) return;
    core_->coordinator->show(index);
    reactive::flush_sync();
}

void MenuBarViewState::dismiss_session() {
    core_->end();
    reactive::flush_sync();
}

void MenuBarViewState::navigate_next() {
    Core& c = *core_;
    // Reads the coordinator's own index rather than the mirrored copy. With no active menu nothing
    // happens, and from the last title it wraps to the first.
    const std::optional<std::size_t> at = c.coordinator->state().active_index.get_untracked();
    if (!at || c.titles.empty()) return;
    c.coordinator->show(*at + 1 >= c.titles.size() ? 0 : *at + 1);
    reactive::flush_sync();
}

void MenuBarViewState::navigate_previous() {
    Core& c = *core_;
    const std::optional<std::size_t> at = c.coordinator->state().active_index.get_untracked();
    if (!at || c.titles.empty()) return;
    // Wraps from the first title to the last. An index past the end is clamped first, e.g. with 5
    // titles an index of 7 gives min(7, 5) - 1 = 4.
    c.coordinator->show(*at == 0 ? c.titles.size() - 1 : std::min(*at, c.titles.size()) - 1);
    reactive::flush_sync();
}

bool MenuBarViewState::handle_mnemonic(char32_t character) {
    // Looked up by the ASCII upper-case form, so a lower-case letter finds the same entry as its
    // capital.
    const auto it = core_->mnemonics.find(upper(character));
    if (it == core_->mnemonics.end()) return false;
    start_session(it->second);
    return true;
}

// ---- Effects ----

void MenuBarViewState::Core::build_titles() {
    if (titles_built) return;
    titles_built = true;
    std::vector<ViewId> ids;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The spacer child is created before title i's button, so it sits between title i-1 and
        // title i in the row.
        if (spacer_before == i) {
            canvas::create_child_in_effect(spacer::Spacer(0.0f, 0.0f, true), view_id);
        }
        DropdownButton button;
        button.label = titles[i];
        button.variant = DropdownVariant::MenuBar;
        // Each button gets its own copy of the current theme and its own text metrics.
        button.theme = DropdownButtonTheme::from_theme();
        button.text_metrics = canvas::create_shared_text_metrics();
        // Sharing the coordinator makes the button a bar title: it reports to the session instead
        // of opening a list of its own.
        button.coordinator = coordinator;
        button.title_index = i;
        if (i < title_icons.size() && title_icons[i]) {
            button.icon = reactive::MaybeReadSignal<std::string>(*title_icons[i]);
        }
        if (i < title_labels.size() && title_labels[i]) {
            button = std::move(button).with_reactive_label(*title_labels[i]);
        }
        const ViewId id = canvas::create_child_in_effect(std::move(button), view_id);
        ids.push_back(id);
        // Only indices within the coordinator's menu count are registered with it.
        if (i < coordinator->menu_count()) coordinator->register_button(i, id);
    }
    // Once title_ids is non-empty, record_render_ops stops drawing titles itself.
    title_ids.set(std::move(ids));
}

void MenuBarViewState::Core::mirror_session() {
    // These two reads are made outside suspend_effect, so they are what this effect reruns on.
    const std::optional<std::size_t> index = coordinator->state().active_index.get();
    const bool active = coordinator->state().session_active.get();
    reactive::suspend_effect([&] {
        active_menu = index;
        // The flags are written only when they change.
        if (open_index.get_untracked() != index) open_index.set(index);
        if (session_active.get_untracked() != active) session_active.set(active);
        std::optional<MenuRequest> request;
        if (index) request = MenuRequest{*index, anchor_for(*index), view_id};
        // The same menu keeps its request, so a repeated write does not rebuild its popup.
        const std::optional<MenuRequest> was = menu_request.get_untracked();
        // The write is skipped when both requests exist with the same menu index, even if the
        // anchor moved, or when both are none. E.g. menu 2 shown again at a new anchor keeps its
        // old request and its popup.
        if (!(was && request && was->menu_index == request->menu_index) && was != request) {
            menu_request.set(request);
        }
    });
}

void MenuBarViewState::Core::run_boundary() {
    // Only boundary_event is tracked, and the effect does nothing while it is none.
    const std::optional<MenuBoundaryEvent> event = boundary_event.get();
    if (!event) return;
    reactive::suspend_effect([&] {
        const std::optional<std::size_t> open = open_index.get_untracked();
        const std::size_t n = titles.size();
        switch (event->kind) {
            case MenuBoundaryEvent::Kind::PreviousMenu:
                // Moving left from the first menu wraps to the last, e.g. with 4 titles, open 0
                // shows 3. With no open menu the event is dropped.
                if (open && n > 0) coordinator->show(*open == 0 ? n - 1 : *open - 1);
                break;
            case MenuBoundaryEvent::Kind::NextMenu:
                if (open && n > 0) coordinator->show(*open + 1 >= n ? 0 : *open + 1);
                break;
            case MenuBoundaryEvent::Kind::Close:
                end();
                break;
        }
        // Consumed after handling. The effect reruns on this write and stops at the early return
        // above.
        boundary_event.set(std::nullopt);
    });
    // Flushed so that changes made through the coordinator reach the mirror and popup effects at
    // once.
    reactive::flush_sync();
}

void MenuBarViewState::Core::close_popup() {
    const std::optional<ViewId> popup = open_popup.get_untracked();
    if (!popup) return;
    // Forgotten first, so the popup's unmount does not read as a popup lost by itself.
    open_popup.set(std::nullopt);
    shown_menu.reset();
    // The popup itself goes even when its stack entry was already gone, but only once: a
    // second, deferred destroy must not outlive the id.
    bool popup_destroyed = false;
    // Every view cascade_close_menu reports is destroyed, and the flag records whether the popup
    // was among them.
    for (const auto& [id, index] : cascade_close_menu(*popup)) {
        canvas::destroy_view_in_effect(id);
        popup_destroyed = popup_destroyed || id == *popup;
    }
    if (!popup_destroyed) canvas::destroy_view_in_effect(*popup);
    // Empties the whole menu stack, including any entries added above the popup's.
    MenuStack::clear();
}

void MenuBarViewState::Core::run_popup() {
    if (std::exchange(popup_lost_pending, false)) {
        // The mirror clears the request at the next flush, which runs this effect again.
        end();
        return;
    }
    const std::optional<MenuRequest> request = menu_request.get_untracked();
    if (const std::optional<ViewId> popup = open_popup.get_untracked()) {
        // A popup whose bounds can no longer be read counts as gone and is closed.
        const bool alive = canvas::get_view_bounds_in_effect(*popup).has_value();
        // If the same menu is still shown and alive, the popup stays, even if the request's anchor
        // moved.
        if (alive && request && shown_menu == request->menu_index) return;
        close_popup();
    }
    // No request, an index past the menus, or an empty menu shows nothing. Any earlier popup has
    // already been closed at this point.
    if (!request || request->menu_index >= menus.size() || menus[request->menu_index].empty()) {
        return;
    }
    const std::size_t index = request->menu_index;
    MenuView view(menus[index]);
    // The handler captures only the signal, not the Core, so the popup can report boundary events
    // without holding the bar's state.
    const reactive::RwSignal<std::optional<MenuBoundaryEvent>> events = boundary_event;
    view.boundary_handler =
        MenuBoundaryHandler{view_id, std::make_shared<std::function<void(MenuBoundaryEvent)>>(
                                         [events](MenuBoundaryEvent e) { events.set(e); })};
    view.padding = canvas::Padding{0.0f, 0.0f, POPUP_BOTTOM_PADDING, 0.0f};
    const std::weak_ptr<MenuBarViewState::Core> weak = weak_self;
    view.on_unmounted = [weak](ViewId gone) {
        const auto c = weak.lock();
        // A popup the bar closed itself was forgotten first in close_popup, so the mismatch here
        // ignores it.
        if (!c || c->open_popup.get_untracked() != gone) return;
        // Left the tree without the bar closing it: the session goes with it.
        c->open_popup.set(std::nullopt);
        c->shown_menu.reset();
        c->popup_lost_pending = true;
        // Bumping the counter reruns the structural effect, which ends the session through the
        // pending flag.
        c->popup_lost.set(c->popup_lost.get_untracked() + 1);
    };
    // The overlay's bounds are set by hand. Its width comes from the menu view, and its height
    // from the rows plus the bottom padding, e.g. three rows of 28 and one separator give 4 + 84 +
    // 9 = 97.
    const float width = view.intrinsic_width().get_untracked();
    const float row = MenuItemThemeTokens::from_theme().row_height;
    float height = POPUP_BOTTOM_PADDING;
    for (const MenuItem& item : menus[index]) {
        height += item.kind == MenuItemKind::Separator ? SEPARATOR_HEIGHT : row;
    }
    float x = request->anchor.x;
    float y = request->anchor.y;
    // Kept inside the window as submenus are.
    if (const std::optional<Rect> window = canvas::get_root_bounds_in_effect()) {
        // The right and bottom edges are kept inside the window. When the popup is larger than the
        // window, the left and top edges win.
        x = std::max(window->x, std::min(x, window->x + window->width - width));
        y = std::max(window->y, std::min(y, window->y + window->height - height));
    }
    // Hung from the bar: a press on a title is not a press outside the menu, so the title's
    // click decides (another title moves the session, the open one closes it).
    const ViewId id = canvas::create_anchored_overlay_on_layer_in_effect(
        std::move(view), MENU_LAYER, view_id, canvas::DISMISS_CLICK_OUTSIDE);
    canvas::set_view_bounds_in_effect(id, Rect{x, y, width, height});
    // Focus moves to the popup, so its keyboard handling takes over.
    canvas::set_focus_in_effect(id);
    // The popup becomes a menu stack entry, which close_popup clears along with any others.
    MenuStack::push(MenuStackEntry{id, std::nullopt, std::nullopt});
    open_popup.set(id);
    shown_menu = index;
}

// ---- State ----

MenuBarViewState::MenuBarViewState(const MenuBarView& view) : core_(std::make_shared<Core>()) {
    Core& c = *core_;
    // Must be set before run_popup stores callbacks that lock it.
    c.weak_self = core_;
    c.spacer_before = view.spacer_before;
    c.titles = view.titles;
    c.title_labels = view.title_labels;
    c.title_icons = view.title_icons;
    c.menus = view.menus;
    c.theme_tokens = view.theme_tokens;
    c.metrics = view.metrics;
    c.show_border = view.show_border;
    for (const std::string& title : c.titles) {
        c.display_titles.push_back(canvas::parse_mnemonic(title).display_text);
    }
    // When access keys conflict, each conflict is logged and the bar falls back to the
    // first-occurrence map.
    if (auto map = canvas::validate_mnemonics(c.titles)) {
        c.mnemonics = std::move(*map);
    } else {
        for (const canvas::MnemonicError& e : map.error()) {
            const char32_t ch = e.character;
            log::warn("[MenuBarView] Mnemonic conflict: '{}' in '{}' (idx {}) and '{}' (idx {})",
                      ch < 0x80 ? std::string(1, static_cast<char>(ch)) : std::string("?"),
                      e.first_label, e.first_index, e.second_label, e.second_index);
        }
        c.mnemonics = canvas::extract_first_occurrence_mnemonics(c.titles);
        log::warn("[MenuBarView] Using first occurrence mnemonics: {}",
                  debug_mnemonics(c.mnemonics));
    }
    c.text_metrics = shared_text_metrics();
    // Auto-open waits for the first paint that lays out the titles.
    c.pending_auto_open = view.auto_open;
}

MenuBarViewState::~MenuBarViewState() {
    // Disposes whatever on_unmount left. After an unmount the list is empty, so nothing is
    // disposed twice.
    for (const reactive::EffectId id : core_->effects) reactive::dispose_effect(id);
}

void MenuBarViewState::on_mount(canvas::ViewContext& ctx) {
    const std::shared_ptr<Core> core = core_;
    core->view_id = ctx.view_id;
    // Alt with a title's access key reaches the bar wherever the focus sits.
    ctx.tree.set_menu_bar(ctx.view_id);
    // Created anew on each mount with one slot per title. build_titles and the effects read it, so
    // it must exist before they are created.
    core->coordinator = std::make_shared<MenuBarCoordinator>(ctx.view_id, core->titles.size());
    // Creates an effect under suspend_effect and records its id so that unmount disposes it.
    const auto effect = [&](auto body) {
        core->effects.push_back(reactive::suspend_effect(
            [&] { return reactive::create_effect_with_kind(std::move(body)); }));
    };

    // Each colour memo reads the view-tree theme signal, so it recomputes when that changes. It
    // uses the token's colour when a token theme is current and the token resolves to a colour,
    // and otherwise the fallback from the view-tree theme.
    const auto colour_memo = [&](std::string_view token, auto fallback) {
        const reactive::Memo<Color> memo = reactive::suspend_effect([&] {
            return reactive::create_memo([token, fallback] {
                const auto theme = canvas::view_tree::theme::view_tree_theme_or_init().get();
                if (canvas::has_current_tintora_theme()) {
                    if (const auto value = canvas::resolve_tintora_token(token)) {
                        if (const auto color = value->as_color()) return *color;
                    }
                }
                return to_color(fallback(theme));
            });
        });
        // The memo's effect id is recorded so it is disposed with the rest.
        core->effects.push_back(memo.effect_id());
        return memo;
    };
    using ThemeContext = canvas::view_tree::theme::ThemeContext;
    const reactive::Memo<Color> background = colour_memo(
        "components.menu.bar.bg", [](const ThemeContext& t) { return t.semantic.surface; });
    const reactive::Memo<Color> border = colour_memo(
        "components.menu.bar.border", [](const ThemeContext& t) { return t.semantic.border; });
    effect([core, background] { core->background_color.set(background.get()); });
    effect([core, border] { core->border_color.set(border.get()); });

    // A structural effect with no dependencies: it runs to create the title buttons.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {}, [core] { reactive::suspend_effect([&] { core->build_titles(); }); }));

    effect([core] { core->mirror_session(); });
    effect([core] { core->run_boundary(); });

    const LightDismissSignal dismiss = get_or_create_light_dismiss_signal();
    install_click_outside_dismiss();
    effect([core, dismiss] {
        // Runs when the light-dismiss signal holds a reason. The bar ends its session only if it
        // has a session, an active index or a lost popup.
        if (!dismiss.get()) return;
        const bool ended = reactive::suspend_effect([&] {
            const bool active = core->coordinator->state().session_active.get_untracked() ||
                                core->coordinator->state().active_index.get_untracked() ||
                                core->popup_lost_pending;
            if (!active) return false;  // the reason stays for the other menu surfaces
            core->popup_lost_pending = false;
            core->end();
            // The reason is consumed only when this bar acted on it.
            dismiss.set(std::nullopt);
            return true;
        });
        // The flush runs outside suspend_effect, and only when the session ended.
        if (ended) reactive::flush_sync();
    });
    // The popup follows the request, and a popup that left the tree by a road of its own. The
    // light-dismiss effect handles a press outside first, as an ordinary effect; a loss it did
    // not see ends the session here.
    core->effects.push_back(reactive::create_structural_effect_with_deps(
        {core->menu_request.id(), core->popup_lost.id()},
        [core] { reactive::suspend_effect([&] { core->run_popup(); }); }));
}

void MenuBarViewState::on_unmount(canvas::ViewContext&) {
    Core& c = *core_;
    // A bar that leaves takes its session, its popup and its effects with it; its shortcuts
    // stay until another bar is built.
    if (const std::optional<ViewId> popup = c.open_popup.get_untracked()) {
        // Forgotten before destroying, so the popup's on_unmounted callback sees a mismatch and
        // does not flag a loss.
        c.open_popup.set(std::nullopt);
        bool popup_destroyed = false;
        for (const auto& [id, index] : cascade_close_menu(*popup)) {
            canvas::destroy_view_in_effect(id);
            popup_destroyed = popup_destroyed || id == *popup;
        }
        if (!popup_destroyed) canvas::destroy_view_in_effect(*popup);
    }
    // The coordinator exists only once on_mount has run.
    if (c.coordinator) c.coordinator->end_session();
    for (const reactive::EffectId id : c.effects) reactive::dispose_effect(id);
    // Cleared so that the destructor does not dispose the same effects again.
    c.effects.clear();
}

EventResult MenuBarViewState::on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) {
    namespace ev = canvas::view_event;
    using canvas::KeyCode;
    Core& c = *core_;
    const auto paint = [&] { ctx.tree.mark_needs_paint(ctx.view_id); };
    if (std::holds_alternative<ev::MouseLeave>(event)) {
        // Leaving the bar clears the hover highlight.
        c.hovered_index.set(std::nullopt);
        paint();
        return EventResult::Handled;
    }
    if (std::holds_alternative<ev::Focus>(event) || std::holds_alternative<ev::Blur>(event)) {
        // Focus changes are absorbed without a repaint.
        return EventResult::Handled;
    }
    const auto window_x = [&](float local_x) {
        const auto info = ctx.tree.get_absolute_view_info(ctx.view_id);
        // Falls back to the last painted bar origin when the tree has no absolute info for this
        // view.
        return info ? info->x + local_x : c.bar_bounds.x + local_x;
    };
    if (const auto* move = std::get_if<ev::MouseMove>(&event)) {
        // Hovering switches menus only during a session.
        if (!c.session_active.get_untracked()) return EventResult::NotHandled;
        const std::optional<std::size_t> hit = c.hit_title(window_x(move->x));
        c.hovered_index.set(hit);
        // Moving onto a different title opens its menu at once, and the flush lets the popup
        // follow.
        if (hit && c.open_index.get_untracked() != hit) {
            c.coordinator->show(*hit);
            reactive::flush_sync();
        }
        paint();
        return EventResult::Handled;
    }
    if (const auto* down = std::get_if<ev::MouseDown>(&event)) {
        const std::optional<std::size_t> hit = c.hit_title(window_x(down->x));
        const bool active = c.session_active.get_untracked();
        if (!hit) {
            // The popup hangs from the bar, so a press on the bar's empty part is no press
            // outside it: the bar closes the menu itself.
            if (!active) return EventResult::NotHandled;
            dismiss_session();
        } else if (active && c.open_index.get_untracked() == hit) {
            dismiss_session();
        } else {
            start_session(*hit);
        }
        paint();
        return EventResult::Handled;
    }
    const auto* key = std::get_if<ev::KeyDown>(&event);
    if (!key) return EventResult::NotHandled;
    if (c.session_active.get_untracked()) {
        switch (key->key) {
            case KeyCode::ArrowDown:
                // Down asks, through the command queue, for focus to move into the open menu. With
                // no active menu the key is still consumed.
                if (c.active_menu)
                    queue_command(
                        NavigationCommand{NavigationCommand::FocusOpenMenu{*c.active_menu}});
                return EventResult::Handled;
            case KeyCode::ArrowLeft:
                navigate_previous();
                paint();
                return EventResult::Handled;
            case KeyCode::ArrowRight:
                navigate_next();
                paint();
                return EventResult::Handled;
            case KeyCode::Escape:
                dismiss_session();
                paint();
                return EventResult::Handled;
            default:
                break;
        }
        // During a session, keys held with Alt are left to other handlers.
        if (key->alt) return EventResult::NotHandled;
        const std::optional<char> letter = key_to_char(key->key);
        // Plain letters choose a title by access key only while no menu is open. Ctrl or Shift
        // with a letter is not taken.
        if (letter && !key->ctrl && !key->shift && !c.open_index.get_untracked()) {
            if (handle_mnemonic(static_cast<char32_t>(*letter))) {
                paint();
                return EventResult::Handled;
            }
        }
        return EventResult::NotHandled;
    }
    // Outside a session, only Alt with a letter that matches an access key is handled.
    if (!key->alt) return EventResult::NotHandled;
    const std::optional<char> letter = key_to_char(key->key);
    if (!letter || !handle_mnemonic(static_cast<char32_t>(*letter))) return EventResult::NotHandled;
    paint();
    return EventResult::Handled;
}

void MenuBarViewState::record_render_ops(canvas::PaintContext& paint) {
    Core& c = *core_;
    const auto [w, h] = paint.size;
    // Kept for anchor_for and hit_title, which work in window coordinates.
    c.bar_bounds = Rect{paint.absolute_position.x, paint.absolute_position.y, w, h};
    canvas::ImmediateRenderer& r = paint.renderer;
    r.draw_rect(c.background_color.get_untracked(), 0.0f, 0.0f, w, h);
    if (!c.titles.empty()) {
        const canvas::SizedFontSpec font = title_font();
        std::vector<float> positions;
        std::vector<float> widths;
        float x = c.metrics.padding.left;
        for (const std::string& title : c.display_titles) {
            // An empty title measures 0. Example: text 30, padding 10 and minimum 40 give max(40,
            // 50) = 50.
            const float text =
                title.empty()
                    ? 0.0f
                    : c.text_metrics->measure_sized(title, font, std::nullopt)->bounds.width;
            float width =
                std::max(c.metrics.min_title_width, text + 2.0f * c.metrics.title_padding);
            // A NaN measurement is set to the minimum title width explicitly.
            if (std::isnan(text + 2.0f * c.metrics.title_padding))
                width = c.metrics.min_title_width;
            positions.push_back(x);
            widths.push_back(width);
            x += width + c.metrics.title_gap;
        }
        c.title_positions = std::move(positions);
        c.title_widths = std::move(widths);

        // Fires once, because exchange clears the pending index. An out-of-range index is dropped.
        // The anchor computed here is only logged; the request's anchor comes from anchor_for in
        // the mirror.
        if (const std::optional<std::size_t> index =
                std::exchange(c.pending_auto_open, std::nullopt);
            index && *index < c.titles.size()) {
            const Point anchor{c.bar_bounds.x + c.title_positions[*index] - SELF_DRAWN_ANCHOR_SHIFT,
                               c.bar_bounds.y + c.bar_bounds.height};
            c.coordinator->show(*index);
            log::info("[MenuBarView] Auto-opened menu {} at ({}, {})", *index,
                      base::display(anchor.x), base::display(anchor.y));
        }

        // The bar draws titles only until the buttons exist; after that the buttons show them.
        if (c.title_ids.get_untracked().empty()) {
            const bool themed = canvas::has_current_tintora_theme();
            const auto colour = [&](std::string_view token, Color fallback) {
                // With no token theme current, the bar's theme tokens are used. A token that does
                // not resolve gives the unresolved-token grey.
                if (!themed) return fallback;
                if (const auto value = canvas::resolve_tintora_token(token)) {
                    if (const auto color = value->as_color()) return *color;
                }
                return UNRESOLVED_TOKEN_GRAY;
            };
            const bool session = c.session_active.get_untracked();
            const std::optional<std::size_t> open = c.open_index.get_untracked();
            const std::optional<std::size_t> hovered = c.hovered_index.get_untracked();
            const float top = c.metrics.padding.top;
            const float inner = c.metrics.height - top - c.metrics.padding.bottom;
            for (std::size_t i = 0; i < c.display_titles.size(); ++i) {
                if (c.display_titles[i].empty()) continue;
                const canvas::MeasuredTextRun run =
                    c.text_metrics->measure_run(c.display_titles[i], font, std::nullopt);
                Color color;
                // During a session, the open title takes the pressed colour and the hovered title
                // the hover colour.
                if (session && open == i) {
                    color = colour("components.menu.item.text:hover", c.theme_tokens.text_pressed);
                } else if (session && hovered == i) {
                    color = colour("components.menu.bar.text:hover", c.theme_tokens.text_hover);
                } else {
                    color = colour("components.menu.bar.text:idle", c.theme_tokens.text_idle);
                }
                const float run_height = run.layout->bounds.height;
                // The text starts at its title's offset plus padding and is centred in the height
                // left after the top and bottom padding, e.g. height 30, padding 4 and 4, run 14
                // give y = 4 + (22 - 14) / 2 = 8.
                r.draw_text_run(run, color, c.title_positions[i] + c.metrics.title_padding,
                                top + (inner - run_height) * 0.5f);
            }
        }
    }
    // A one-pixel line along the bottom edge.
    if (c.show_border) r.draw_rect(c.border_color.get_untracked(), 0.0f, h - 1.0f, w, 1.0f);
}

const std::vector<std::string>& MenuBarViewState::display_titles() const {
    return core_->display_titles;
}
const std::map<char32_t, std::size_t>& MenuBarViewState::mnemonics() const {
    return core_->mnemonics;
}
std::shared_ptr<MenuBarCoordinator> MenuBarViewState::coordinator() const {
    return core_->coordinator;
}
// These accessors return the mirrored copies, not the coordinator's own state.
std::optional<std::size_t> MenuBarViewState::open_index() const {
    return core_->open_index.get_untracked();
}
bool MenuBarViewState::session_active() const {
    return core_->session_active.get_untracked();
}
std::optional<MenuRequest> MenuBarViewState::menu_request() const {
    return core_->menu_request.get_untracked();
}
std::optional<ViewId> MenuBarViewState::open_popup() const {
    return core_->open_popup.get_untracked();
}
std::vector<ViewId> MenuBarViewState::title_ids() const {
    return core_->title_ids.get_untracked();
}
// Empty until the first paint that lays out titles.
std::vector<float> MenuBarViewState::title_positions() const {
    return core_->title_positions;
}
std::vector<float> MenuBarViewState::title_widths() const {
    return core_->title_widths;
}
Color MenuBarViewState::background_color() const {
    return core_->background_color.get_untracked();
}
Color MenuBarViewState::border_color() const {
    return core_->border_color.get_untracked();
}

}  // namespace zelkor::menu
