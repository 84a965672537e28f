#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_session.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// A button that opens a list below itself. With a session coordinator it is a title of a menu
// bar and opens nothing itself: its clicks and hovering ask the coordinator, and the bar opens
// the menu. Without one it is a stand-alone dropdown with its own floating list of rows; at
// most one stand-alone list is open per UI context.
namespace zelkor::menu {

using canvas::Color;

enum class DropdownVariant : std::uint8_t { Field = 0, MenuBar = 1, Plain = 2 };

struct DropdownItem {
    reactive::MaybeReadSignal<std::string> icon{std::string()};
    std::string label;
    std::shared_ptr<std::function<void()>> on_select;
    bool enabled = true;
    bool separator = false;
};

struct DropdownButtonTheme {
    Color button_idle{0.95f, 0.95f, 0.95f, 1.0f};
    Color button_hover{0.9f, 0.9f, 0.95f, 1.0f};
    Color button_pressed{0.85f, 0.85f, 0.9f, 1.0f};
    Color text_idle{0.1f, 0.1f, 0.1f, 1.0f};
    Color text_hover{0.0f, 0.0f, 0.0f, 1.0f};
    Color text_pressed{0.0f, 0.0f, 0.0f, 1.0f};
    Color bar_border{0.7f, 0.7f, 0.7f, 1.0f};
    Color list_background{1.0f, 1.0f, 1.0f, 1.0f};
    Color list_border{0.7f, 0.7f, 0.7f, 1.0f};
    Color item_hover_background{0.9f, 0.9f, 0.95f, 1.0f};
    Color separator_color{0.85f, 0.85f, 0.85f, 1.0f};
    float border_width = 1.0f;
    float corner_radius = 4.0f;
    float padding_horizontal = 12.0f;
    float padding_vertical = 6.0f;
    float height = 40.0f;
    float item_height = 28.0f;
    float icon_size = 16.0f;
    float icon_gap = 8.0f;

    // A copy of the current theme's colours: a button keeps those of the moment it was built.
    static DropdownButtonTheme from_theme();
    friend bool operator==(const DropdownButtonTheme&, const DropdownButtonTheme&) = default;
};

// The chevron a field shows after its text.
inline constexpr const char* DROPDOWN_CHEVRON_ICON = "heroicons-outline:chevron-down";
// Lists longer than this are clipped; there is no scrolling.
inline constexpr float DROPDOWN_LIST_MAX_HEIGHT = 800.0f;
inline constexpr float DROPDOWN_LIST_MIN_WIDTH = 120.0f;

class DropdownButton : public canvas::View {
public:
    DropdownButton() = default;

    // Shows this label instead of `label`; the width then follows the label's measured width.
    DropdownButton with_reactive_label(reactive::MaybeReadSignal<std::string> label) &&;
    float calculate_width() const;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "DropdownButton"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    float flex_shrink() const override { return 0.0f; }
    std::optional<float> baseline() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

    std::optional<reactive::MaybeReadSignal<std::string>> reactive_label;
    std::optional<reactive::MaybeReadSignal<std::string>> icon;
    // For MenuBar it carries the '&' access-key marker.
    std::string label;
    std::vector<DropdownItem> items;
    // None: computed by calculate_width.
    std::optional<reactive::MaybeReadSignal<float>> width;
    canvas::SharedTextMetrics text_metrics;
    DropdownButtonTheme theme;
    std::optional<reactive::RwSignal<std::size_t>> selected;
    // Present on a menu-bar title: the button then takes part in the bar's session.
    std::shared_ptr<MenuSessionCoordinator> coordinator;
    std::size_t title_index = 0;
    float fixed_width = 0.0f;
    DropdownVariant variant = DropdownVariant::Field;
};

class DropdownButtonState : public canvas::ViewState {
public:
    struct Core;

    explicit DropdownButtonState(const DropdownButton& view);
    ~DropdownButtonState() override;

    void on_mount(canvas::ViewContext& ctx) override;
    void on_unmount(canvas::ViewContext& ctx) override;
    EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    // For the owner and for tests.
    const reactive::RwSignal<bool>& is_open() const;
    const reactive::RwSignal<bool>& overlay_active() const;
    const reactive::RwSignal<std::optional<std::size_t>>& highlighted() const;
    const reactive::RwSignal<std::string>& label_text() const;
    const reactive::RwSignal<canvas::IconId>& icon() const;
    std::optional<std::uint64_t> mnemonic_index() const;
    std::optional<canvas::ViewId> inner_button() const;
    std::optional<canvas::ViewId> list_view() const;
    float width() const;

private:
    std::shared_ptr<Core> core_;
};

// The UI context's open stand-alone dropdown. Storing drops a pair already there without closing
// it.
void set_active_standalone_dropdown(canvas::ViewId view_id, reactive::RwSignal<bool> is_open);
// Empties the slot; the dropdown that was there, if any, closes (and the runtime flushes).
void close_active_standalone_dropdown();
std::optional<canvas::ViewId> active_standalone_dropdown();

// ---- The list ----

class DropdownOverlay : public canvas::View {
public:
    float calculate_content_width() const;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "DropdownOverlay"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    bool allows_overflow() const override { return true; }
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

    std::vector<DropdownItem> items;
    reactive::RwSignal<std::optional<std::size_t>> highlighted =
        reactive::create_signal(std::optional<std::size_t>{});
    reactive::RwSignal<bool> is_open = reactive::create_signal(false);
    reactive::RwSignal<std::string> label_text = reactive::create_signal(std::string());
    reactive::RwSignal<canvas::IconId> icon = reactive::create_signal(canvas::IconId{});
    std::optional<reactive::RwSignal<std::size_t>> selected;
    DropdownButtonTheme theme;
    float min_width = 0.0f;
};

class DropdownOverlayState : public canvas::ViewState {
public:
    explicit DropdownOverlayState(const DropdownOverlay& view);

    void on_mount(canvas::ViewContext& ctx) override;
    EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    void select_item(std::size_t index);
    void move_selection(int step);
    void close();

private:
    bool selectable(std::size_t index) const;
    std::optional<std::size_t> row_at(float y) const;

    std::vector<DropdownItem> items_;
    reactive::RwSignal<std::optional<std::size_t>> highlighted_;
    reactive::RwSignal<bool> is_open_;
    reactive::RwSignal<std::string> label_text_;
    reactive::RwSignal<canvas::IconId> icon_;
    std::optional<reactive::RwSignal<std::size_t>> selected_;
    DropdownButtonTheme theme_;
    // The rows' text colours: those that go with the list's fill, a menu's own.
    MenuItemThemeTokens row_tokens_;
    canvas::ViewId view_id_;
    std::shared_ptr<canvas::TextMetrics> text_metrics_;
};

}  // namespace zelkor::menu
