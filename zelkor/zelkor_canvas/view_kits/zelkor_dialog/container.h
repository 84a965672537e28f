#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/confirm.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/types.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/signal.h"

// The dialog panel: a title band, the content and a row of buttons at the bottom right (OK,
// Cancel and, when asked for, Reset). Its children are made and placed by a structural effect
// that follows the panel's `bounds` signal; Enter confirms and Escape cancels whichever view
// inside has the focus, because the dialog's focus frame routes those keys here.
namespace zelkor::dialog {

using canvas::Color;
using Result = DialogResult<NoPayload>;

using Callback = std::shared_ptr<std::function<void()>>;
using OkCallback = std::shared_ptr<std::function<void(NoPayload)>>;

// The dialog's look and metrics. The fields marked unused are carried for themes and copied
// with the record; nothing reads them.
struct DialogStyle {
    std::optional<Color> border_color = Color{0.7f, 0.7f, 0.7f, 1.0f};
    Color background_color{0.95f, 0.95f, 0.95f, 1.0f};
    float border_width = 1.0f;
    float corner_radius = 8.0f;
    float padding = 16.0f;
    Color backdrop_color{0.0f, 0.0f, 0.0f, 0.5f};
    float preferred_width = 200.0f;
    float preferred_height = 100.0f;
    float min_width = 0.0f;   // unused
    float min_height = 0.0f;  // unused
    float title_height = 40.0f;
    float button_row_height = 56.0f;
    Color title_color{0.1f, 0.1f, 0.1f, 1.0f};
    Color button_background{0.85f, 0.85f, 0.85f, 1.0f};        // unused
    Color button_hover_background{0.78f, 0.78f, 0.78f, 1.0f};  // unused
    Color button_text_color{0.1f, 0.1f, 0.1f, 1.0f};           // unused
    Color primary_button_background{0.2f, 0.5f, 0.9f, 1.0f};   // unused
    Color primary_button_hover{0.15f, 0.45f, 0.85f, 1.0f};     // unused
    float title_font_size = 16.0f;
    float body_font_size = 14.0f;  // unused
    float button_width = 80.0f;
    float button_height = 32.0f;
    float button_spacing = 8.0f;
    bool show_shadow = true;
};

// The colour of the rules under the title and above the buttons.
inline constexpr Color RULE_COLOR{0.8f, 0.8f, 0.8f, 1.0f};

class DialogContainer : public canvas::View {
public:
    explicit DialogContainer(ConfirmDialogContent content) : content(std::move(content)) {}

    DialogContainer with_buttons(DialogButtonConfig config) &&;
    DialogContainer with_dismiss_callback(std::function<void()> callback) &&;
    DialogContainer on_ok(std::function<void(NoPayload)> callback) &&;
    DialogContainer on_cancel(std::function<void()> callback) &&;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_dialog::container::DialogContainer<zelkor_dialog::confirm::"
               "ConfirmDialogContent>";
    }
    reactive::MaybeReadSignal<float> intrinsic_width() const override {
        return style.preferred_width;
    }
    reactive::MaybeReadSignal<float> intrinsic_height() const override {
        return style.preferred_height;
    }
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;

    DialogButtonConfig buttons;
    ConfirmDialogContent content;
    std::string title;
    DialogStyle style;
    reactive::RwSignal<std::optional<canvas::Rect>> bounds =
        reactive::create_signal(std::optional<canvas::Rect>());
    OkCallback ok_callback;
    Callback cancel_callback;
    std::optional<reactive::RwSignal<Result>> result;
    Callback dismiss;
    // Whether the dialog is still open; once it is not, no path answers again.
    std::optional<reactive::RwSignal<bool>> is_open;
    // Told the panel's own id (and lent the tree) when it is mounted, also when its creation
    // was deferred.
    std::shared_ptr<std::function<void(canvas::ViewContext&)>> on_mounted;
};

// The per-button paths, shared by the button's click callable and the key handling.
struct DialogAnswerPaths {
    Callback confirm_hook;
    Callback reset_hook;
    std::optional<reactive::RwSignal<Result>> result;
    std::optional<reactive::RwSignal<bool>> is_open;
    OkCallback on_ok;
    Callback on_cancel;
    Callback dismiss;

    // A dialog answers once: after it closed or its result was settled, every path is a no-op.
    bool can_answer() const;
    void ok() const;
    void cancel() const;
    void reset() const;
};

class DialogContainerState : public canvas::ViewState {
public:
    explicit DialogContainerState(const DialogContainer& view);
    ~DialogContainerState() override;

    void on_mount(canvas::ViewContext& ctx) override;
    void on_unmount(canvas::ViewContext& ctx) override;
    canvas::EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    const std::string& title() const { return title_; }
    const reactive::RwSignal<bool>& ok_enabled() const { return ok_enabled_; }

private:
    using IdCell = base::SharedCell<std::optional<canvas::ViewId>>;

    void run_effect_body(canvas::ViewId self);

    DialogButtonConfig buttons_;
    std::string title_;
    DialogStyle style_;
    DialogAnswerPaths paths_;
    IdCell content_id_;
    IdCell ok_id_;
    IdCell cancel_id_;
    IdCell reset_id_;
    reactive::RwSignal<bool> ok_enabled_ = reactive::create_signal(true);
    reactive::RwSignal<std::optional<canvas::Rect>> bounds_;
    std::shared_ptr<const canvas::TextMetrics> text_metrics_;
    std::shared_ptr<std::optional<ConfirmDialogContent>> content_;
    std::shared_ptr<std::function<void(canvas::ViewContext&)>> on_mounted_;
    std::optional<reactive::EffectId> effect_;
};

}  // namespace zelkor::dialog
