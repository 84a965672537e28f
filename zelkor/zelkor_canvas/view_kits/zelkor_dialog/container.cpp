/*
 * Implements the dialog panel and its answer logic. The `DialogContainer` setters wrap callbacks
 * in shared pointers, and `create_state` copies the view into a `DialogContainerState`. On mount
 * the state registers a structural effect keyed on the `bounds_` signal. Its first run with known
 * bounds creates the content and the buttons and keeps their ids in `IdCell`s; every run re-places
 * them from the current width and height. `DialogAnswerPaths` carries the OK/Cancel/Reset
 * behaviour for both button clicks and Enter/Escape, and `record_render_ops` paints the frame, the
 * title and the two rules.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/container.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::dialog {
namespace {

std::string rect_debug(const canvas::Rect& r) {
    return canvas::debug(r);
}

// A NaN becomes 0 and negatives clamp to 0. For example, W = 20 with padding 16 gives 20 − 32 =
// −12, which becomes 0.
float non_negative(float v) {
    return std::isnan(v) ? 0.0f : std::max(0.0f, v);
}

}  // namespace

// ---- DialogContainer ----

DialogContainer DialogContainer::with_buttons(DialogButtonConfig config) && {
    buttons = std::move(config);
    return std::move(*this);
}

DialogContainer DialogContainer::with_dismiss_callback(std::function<void()> callback) && {
    // The shared pointer lets the state's paths and every button's click callable call the same
    // function.
    dismiss = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}

DialogContainer DialogContainer::on_ok(std::function<void(NoPayload)> callback) && {
    ok_callback = std::make_shared<std::function<void(NoPayload)>>(std::move(callback));
    return std::move(*this);
}

DialogContainer DialogContainer::on_cancel(std::function<void()> callback) && {
    cancel_callback = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}

std::unique_ptr<canvas::ViewState> DialogContainer::create_state() const {
    return std::make_unique<DialogContainerState>(*this);
}

canvas::EventConfig DialogContainer::event_config() const {
    canvas::EventConfig config;
    config.mask = {true, true, true, true, true};
    // Focusable, in the focus protocol and a tab stop, so the panel can hold focus and receive the
    // key events handled in `on_event`.
    config.focusable = true;
    config.focus_protocol = true;
    config.tab_stop = true;
    return config;
}

std::unique_ptr<canvas::LayoutAlgorithm> DialogContainer::layout_algorithm() const {
    // With manual layout, children get only the bounds that `run_effect_body` sets explicitly.
    return std::make_unique<canvas::ManualLayout>();
}

// ---- Answer paths ----

bool DialogAnswerPaths::can_answer() const {
    // A missing `is_open` signal skips this check. The untracked read means calling a path never
    // subscribes the caller to the signal.
    if (is_open && !is_open->get_untracked()) return false;
    // Any non-pending result counts as settled, whether confirmed or cancelled.
    if (result && !result->get_untracked().is_pending()) return false;
    return true;
}

void DialogAnswerPaths::ok() const {
    if (!can_answer()) return;
    if (confirm_hook && *confirm_hook) (*confirm_hook)();
    // The result is settled before `on_ok` and `dismiss` run. A re-entrant `ok` or `cancel` from
    // those callbacks then fails `can_answer`, provided a result signal exists.
    if (result) result->set(Result::confirmed());
    if (on_ok && *on_ok) (*on_ok)(NoPayload{});
    if (dismiss && *dismiss) (*dismiss)();
}

void DialogAnswerPaths::cancel() const {
    if (!can_answer()) return;
    if (result) result->set(Result::cancelled());
    if (on_cancel && *on_cancel) (*on_cancel)();
    if (dismiss && *dismiss) (*dismiss)();
}

// Reset neither settles the result nor dismisses, so it can be pressed any number of times while
// the dialog is open.
void DialogAnswerPaths::reset() const {
    if (!can_answer()) return;
    if (reset_hook && *reset_hook) (*reset_hook)();
}

// ---- DialogContainerState ----

DialogContainerState::DialogContainerState(const DialogContainer& view)
    : buttons_(view.buttons),
      title_(view.title.empty() ? "Dialog" : view.title),
      style_(view.style),
      bounds_(view.bounds),
      text_metrics_(std::make_shared<const canvas::TextMetrics>(canvas::SHARED_FONT_SYSTEM())),
      content_(std::make_shared<std::optional<ConfirmDialogContent>>(view.content)),
      on_mounted_(view.on_mounted) {
    // The confirmation content has no payload and nothing to confirm or reset itself.
    paths_.confirm_hook = std::make_shared<std::function<void()>>([] {});
    paths_.reset_hook = std::make_shared<std::function<void()>>([] {});
    paths_.result = view.result;
    paths_.is_open = view.is_open;
    paths_.on_ok = view.ok_callback;
    paths_.on_cancel = view.cancel_callback;
    paths_.dismiss = view.dismiss;
}

DialogContainerState::~DialogContainerState() {
    // Also disposes here in case the state dies while still mounted. `on_unmount` clears
    // `effect_`, so the effect is never disposed twice.
    if (effect_) reactive::dispose_effect(*effect_);
}

void DialogContainerState::on_mount(canvas::ViewContext& ctx) {
    if (on_mounted_ && *on_mounted_) (*on_mounted_)(ctx);
    log::info("[DialogContainer] Creating structural effect for content and buttons");
    const canvas::ViewId self = ctx.view_id;
    // The effect's only declared dependency is the `bounds_` signal. Its body reads state through
    // `this`, so the effect must be disposed before the state is destroyed.
    effect_ = reactive::create_structural_effect_with_deps(
        {bounds_.id()}, [this, self] { reactive::suspend_effect([&] { run_effect_body(self); }); });
}

void DialogContainerState::on_unmount(canvas::ViewContext&) {
    // The buttons' memos and effects were made by this effect's runs and go with it.
    if (effect_) reactive::dispose_effect(*effect_);
    effect_.reset();
}

void DialogContainerState::run_effect_body(canvas::ViewId self) {
    log::info("[DialogContainer] Structural effect RUNNING");
    // Read untracked because the dependency on `bounds_` is already declared explicitly.
    const auto bounds = bounds_.get_untracked();
    // Until layout gives the panel bounds, no child is created.
    if (!bounds) {
        log::info("[DialogContainer] Effect: bounds not yet available (will re-run when set)");
        return;
    }
    log::info("[DialogContainer] Effect running with bounds: {}", rect_debug(*bounds));
    const float W = bounds->width;
    const float H = bounds->height;
    const DialogStyle& s = style_;
    // With the default style and a 400×300 panel, the content rect is {16, 40, 368, 204}.
    const canvas::Rect content_rect{s.padding, s.title_height, non_negative(W - 2 * s.padding),
                                    non_negative(H - s.title_height - s.button_row_height)};

    // Once the content exists, later runs only resize it.
    if (const auto id = content_id_.get()) {
        canvas::set_view_bounds_in_effect(*id, content_rect);
    } else if (content_->has_value()) {
        log::info(
            "[DialogContainer] Creating content view with bounds {}x{} using "
            "create_child_with_bounds_in_effect",
            base::display(content_rect.width), base::display(content_rect.height));
        // The content is moved out and the shared optional is cleared, so this branch creates the
        // content view at most once.
        auto view = std::make_unique<ConfirmDialogContent>(std::move(**content_));
        content_->reset();
        const auto id =
            canvas::create_child_with_bounds_in_effect(std::move(view), self, content_rect);
        if (!id.is_null()) content_id_.set(id);
        log::info("[DialogContainer] Created content at ({}, {}) size {}x{}",
                  base::display(content_rect.x), base::display(content_rect.y),
                  base::display(content_rect.width), base::display(content_rect.height));
    }

    auto make_button = [&](const reactive::MaybeReadSignal<std::string>& label,
                           canvas::ButtonPreset preset,
                           std::optional<reactive::RwSignal<bool>> enabled,
                           std::function<void()> on_click) {
        // The label is wrapped in a `MaybeRwSignal` before it goes to the button builder.
        auto builder = canvas::MomentaryButtonBuilder(reactive::MaybeRwSignal<std::string>(label))
                           .style_preset(preset)
                           .on_click(std::move(on_click));
        // Only OK receives `ok_enabled_`, which is the same flag the Enter key checks.
        if (enabled) builder = std::move(builder).enabled(*enabled);
        return std::make_unique<canvas::ButtonView>(std::move(builder).build());
    };
    // Each click lambda captures this copy by value, so a button calls its paths without holding
    // on to the state.
    const DialogAnswerPaths paths = paths_;

    // Each button is created only on the first run that finds its cell empty; later runs just
    // reposition it.
    if (!ok_id_.get()) {
        log::info("[DialogContainer] Creating OK button...");
        const auto id = canvas::create_child_boxed_in_effect(
            make_button(buttons_.ok_label, canvas::ButtonPreset::Primary, ok_enabled_,
                        [paths] { paths.ok(); }),
            self);
        if (!id.is_null()) ok_id_.set(id);
        log::info("[DialogContainer] Created OK button: {}", id);
    }
    // `show_cancel` and `show_reset` are read only when creating a button; they do not remove a
    // button that already exists.
    if (!cancel_id_.get() && buttons_.show_cancel) {
        log::info("[DialogContainer] Creating Cancel button...");
        const auto id = canvas::create_child_boxed_in_effect(
            make_button(buttons_.cancel_label, canvas::ButtonPreset::Secondary, std::nullopt,
                        [paths] { paths.cancel(); }),
            self);
        if (!id.is_null()) cancel_id_.set(id);
        log::info("[DialogContainer] Created Cancel button: {}", id);
    }
    if (!reset_id_.get() && buttons_.show_reset) {
        const auto id = canvas::create_child_boxed_in_effect(
            make_button(buttons_.reset_label, canvas::ButtonPreset::Secondary, std::nullopt,
                        [paths] { paths.reset(); }),
            self);
        if (!id.is_null()) reset_id_.set(id);
    }

    // With the default style and a 400×300 panel: row_y = 244 and button_y = 244 + (56 − 32)/2 =
    // 256. x starts at 384, so OK lands at 304, Cancel at 216 and Reset at 128.
    const float row_y = H - s.button_row_height;
    const float button_y = row_y + (s.button_row_height - s.button_height) / 2.0f;
    float x = W - s.padding;
    log::info(
        "[DialogContainer] Button positioning: bounds.width={}, padding={}, button_row_y={}, "
        "button_y={}",
        base::display(W), base::display(s.padding), base::display(row_y), base::display(button_y));
    // Buttons are laid right to left. The first one placed subtracts only its width; each later
    // one also subtracts the spacing. A button whose cell holds no id is skipped without moving x.
    auto place = [&](const char* name, const IdCell& cell, bool first) {
        const auto id = cell.get();
        if (!id) return;
        x -= first ? s.button_width : s.button_spacing + s.button_width;
        if (name) {
            log::info("[DialogContainer] Positioning {} button at ({}, {}) size {}x{}", name,
                      base::display(x), base::display(button_y), base::display(s.button_width),
                      base::display(s.button_height));
        }
        canvas::set_view_bounds_in_effect(*id, {x, button_y, s.button_width, s.button_height});
    };
    place("OK", ok_id_, true);
    // When OK was never created, Cancel counts as the first button and takes the rightmost slot.
    place("Cancel", cancel_id_, !ok_id_.get());
    if (buttons_.show_reset) place("Reset", reset_id_, !ok_id_.get() && !cancel_id_.get());
}

canvas::EventResult DialogContainerState::on_event(const canvas::ViewEvent& event,
                                                   canvas::ViewContext&) {
    const auto* key = std::get_if<canvas::view_event::KeyDown>(&event);
    if (!key) return canvas::EventResult::NotHandled;
    if (key->key == canvas::KeyCode::Enter || key->key == canvas::KeyCode::NumpadEnter) {
        // Enter is left unhandled while OK is disabled, so the key is not consumed.
        if (!ok_enabled_.get_untracked()) return canvas::EventResult::NotHandled;
        paths_.ok();
        return canvas::EventResult::Handled;
    }
    if (key->key == canvas::KeyCode::Escape) {
        // Escape always reports the key as handled; `cancel` itself does nothing once the dialog
        // is closed or settled.
        paths_.cancel();
        return canvas::EventResult::Handled;
    }
    return canvas::EventResult::NotHandled;
}

void DialogContainerState::record_render_ops(canvas::PaintContext& paint) {
    const float w = paint.local_bounds.width;
    const float h = paint.local_bounds.height;
    const DialogStyle& s = style_;
    const Color border = s.border_color.value_or(Color{0.7f, 0.7f, 0.7f, 1.0f});
    auto& r = paint.renderer;
    // With `show_shadow` the frame gets a translucent black shadow. Otherwise the same call is
    // made with a fully transparent shadow and zero shadow parameters.
    if (s.show_shadow) {
        r.draw_rect_with_shadow(s.background_color, border, Color{0, 0, 0, 0.2f}, 0, 0, w, h,
                                s.corner_radius, s.border_width, 4, 4, 8, 0);
    } else {
        r.draw_rect_with_shadow(s.background_color, border, Color{0, 0, 0, 0}, 0, 0, w, h,
                                s.corner_radius, s.border_width, 0, 0, 0, 0);
    }
    // The constructor replaces an empty title with "Dialog", so in practice a positive
    // `title_height` alone decides whether the band is drawn.
    if (!title_.empty() && s.title_height > 0.0f) {
        // A 1 px rule along the bottom edge of the title band, inset by the padding on both sides.
        r.draw_rect(RULE_COLOR, s.padding, s.title_height - 1.0f, w - 2 * s.padding, 1.0f);
        const auto run = text_metrics_->measure_run(
            title_, canvas::SizedFontSpec{&canvas::UI_FONT_SEMIBOLD(), s.title_font_size, 1.2f},
            std::nullopt);
        // The title is drawn at (padding, padding) using the semibold UI font at the style's title
        // size.
        r.draw_text_run(run, s.title_color, s.padding, s.padding);
    }
    // A matching rule marks the top of the button row.
    r.draw_rect(RULE_COLOR, s.padding, h - s.button_row_height, w - 2 * s.padding, 1.0f);
}

}  // namespace zelkor::dialog
