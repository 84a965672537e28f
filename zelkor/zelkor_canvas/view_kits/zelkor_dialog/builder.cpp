#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/builder.h"

#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/backdrop.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::dialog {
namespace {

using IdSignal = reactive::RwSignal<std::optional<canvas::ViewId>>;

// No restore notice; Escape, Enter and keypad Enter go to the panel whatever has the focus.
constexpr canvas::FocusFrameConfig DIALOG_FRAME{false, true, true, false};

// The window's size as a rectangle at the origin; none when the root has no usable bounds.
std::optional<canvas::Rect> window_of(const canvas::ViewTree& tree) {
    const auto root = tree.root();
    if (!root) return std::nullopt;
    const auto bounds = tree.get_bounds(*root);
    if (!bounds || !(bounds->width > 0.0f) || !(bounds->height > 0.0f)) return std::nullopt;
    return canvas::Rect{0, 0, bounds->width, bounds->height};
}

// Registers the teardown: the focus frame closes first, then the panel (with its content and
// buttons), then the backdrop. The ids are read when it runs, so views whose creation was
// deferred are torn down by their real ids. The show effect and the teardown itself are
// disposed afterwards, which takes every effect and memo the dialog's views made with them.
void register_teardown(IdSignal backdrop_id, IdSignal container_id,
                       std::shared_ptr<std::optional<reactive::EffectId>> show_effect) {
    auto self = std::make_shared<std::optional<reactive::EffectId>>();
    *self = reactive::create_structural_effect_with_deps(
        {}, [backdrop_id, container_id, show_effect, self] {
            reactive::suspend_effect([&] {
                if (const auto container = container_id.get_untracked()) {
                    canvas::pop_focus_frame_in_effect(*container);
                    canvas::destroy_view_in_effect(*container);
                }
                if (const auto backdrop = backdrop_id.get_untracked()) {
                    canvas::destroy_view_in_effect(*backdrop);
                }
            });
            if (*show_effect) reactive::dispose_effect(**show_effect);
            if (*self) reactive::dispose_effect(**self);
        });
}

}  // namespace

DialogBuilder DialogBuilder::with_title(std::string title) && {
    title_ = std::move(title);
    return std::move(*this);
}
DialogBuilder DialogBuilder::with_buttons(DialogButtonConfig config) && {
    buttons_ = std::move(config);
    return std::move(*this);
}
DialogBuilder DialogBuilder::with_style(DialogStyle style) && {
    style_ = style;
    return std::move(*this);
}
DialogBuilder DialogBuilder::on_ok(std::function<void(NoPayload)> callback) && {
    on_ok_ = std::make_shared<std::function<void(NoPayload)>>(std::move(callback));
    return std::move(*this);
}
DialogBuilder DialogBuilder::on_cancel(std::function<void()> callback) && {
    on_cancel_ = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}
DialogBuilder DialogBuilder::with_result(reactive::RwSignal<Result> result) && {
    result_ = std::move(result);
    return std::move(*this);
}
DialogBuilder DialogBuilder::fallback_viewport(float width, float height) && {
    fallback_viewport_ = {width, height};
    return std::move(*this);
}
DialogBuilder DialogBuilder::dismiss_on_backdrop_press(bool dismiss) && {
    backdrop_dismiss_ = dismiss;
    return std::move(*this);
}

DialogHandle DialogBuilder::show() && {
    auto view_id = reactive::create_signal(std::optional<canvas::ViewId>());
    auto unit_signal = reactive::create_signal(std::monostate{});
    auto is_open = reactive::create_signal(true);
    auto result = result_ ? *result_ : reactive::create_signal(Result::pending());
    IdSignal backdrop_id = reactive::create_signal(std::optional<canvas::ViewId>());
    IdSignal container_id = reactive::create_signal(std::optional<canvas::ViewId>());
    auto show_effect = std::make_shared<std::optional<reactive::EffectId>>();

    auto close = std::make_shared<std::function<void()>>(
        [is_open, result, backdrop_id, container_id, show_effect] {
            if (!is_open.get_untracked()) return;
            is_open.set(false);
            if (result.get_untracked().is_pending()) result.set(Result::cancelled());
            register_teardown(backdrop_id, container_id, show_effect);
        });

    // A view whose creation was deferred reports its id when it is finally mounted, and is
    // then placed (and the panel focused) as the show effect would have done. When the dialog
    // was closed meanwhile (its teardown may already have run without the id), the view
    // removes itself, so no modal stays on screen for good.
    using Setup = std::shared_ptr<std::function<void(canvas::ViewId, std::optional<canvas::Rect>)>>;
    auto track = [is_open](IdSignal cell, std::optional<IdSignal> also, Setup setup,
                           bool is_panel) {
        return std::make_shared<std::function<void(canvas::ViewContext&)>>(
            [is_open, cell, also, setup, is_panel](canvas::ViewContext& ctx) {
                const canvas::ViewId id = ctx.view_id;
                cell.set(id);
                if (also) also->set(id);
                if (!is_open.get_untracked()) {
                    if (is_panel) canvas::pop_focus_frame_in_effect(id);
                    canvas::destroy_view_in_effect(id);
                } else if (*setup) {
                    (*setup)(id, window_of(ctx.tree));
                }
            });
    };

    *show_effect = reactive::create_structural_effect_with_deps(
        {}, [buttons = buttons_, content = std::move(content_), title = title_, style = style_,
             on_ok = on_ok_, on_cancel = on_cancel_, fallback = fallback_viewport_,
             backdrop_dismiss = backdrop_dismiss_, close, result, view_id, is_open, backdrop_id,
             container_id, track]() mutable {
            reactive::suspend_effect([&] {
                // Closed before it ever opened: nothing to show.
                if (!is_open.get_untracked()) return;

                float width = fallback.first;
                float height = fallback.second;
                const char* source = "fallback";
                // Without the tree at hand (the creations below are then queued) the window is
                // measured again when the views are finally mounted.
                const auto root = canvas::can_execute_immediately()
                                      ? canvas::get_root_bounds_in_effect()
                                      : std::nullopt;
                if (root && root->width > 0.0f && root->height > 0.0f) {
                    width = root->width;
                    height = root->height;
                    source = "root bounds";
                }
                log::info("[DialogBuilder] Viewport size: {}x{} (from {})", base::display(width),
                          base::display(height), source);

                // The tree must not remove these on its own: Escape and a backdrop press go
                // through the dialog's close path, which also settles the result and the focus.
                // The backdrop gets no bounds of its own: a floating view is laid out over the
                // whole window, at this frame's layout and again whenever the window changes
                // size, so every press behind the panel lands on it.
                const canvas::Rect window{0, 0, width, height};
                BackdropView backdrop(style.backdrop_color, backdrop_dismiss);
                backdrop.dismiss = close;
                backdrop.on_mounted =
                    track(backdrop_id, std::nullopt,
                          std::make_shared<
                              std::function<void(canvas::ViewId, std::optional<canvas::Rect>)>>(),
                          false);
                const canvas::ViewId backdrop_view = canvas::create_overlay_on_layer_in_effect(
                    std::move(backdrop), canvas::Layer::Modal, canvas::DISMISS_NONE);
                if (!backdrop_view.is_null()) backdrop_id.set(backdrop_view);

                DialogContainer container =
                    DialogContainer(content).with_buttons(buttons).with_dismiss_callback(
                        [close] { (*close)(); });
                container.style = style;
                if (title) container.title = *title;
                if (on_ok) {
                    container = std::move(container).on_ok([on_ok](NoPayload p) { (*on_ok)(p); });
                }
                if (on_cancel) {
                    container = std::move(container).on_cancel([on_cancel] { (*on_cancel)(); });
                }
                container.result = result;
                container.is_open = is_open;
                auto panel_setup = std::make_shared<
                    std::function<void(canvas::ViewId, std::optional<canvas::Rect>)>>();
                container.on_mounted = track(container_id, view_id, panel_setup, true);
                const auto bounds = container.bounds;
                const canvas::ViewId panel = canvas::create_overlay_on_layer_in_effect(
                    std::move(container), canvas::Layer::Modal, canvas::DISMISS_NONE);

                const float panel_width = CONFIRM_CONTENT_WIDTH + 2 * style.padding;
                const float panel_height =
                    static_cast<float>(content.lines.size()) * CONFIRM_LINE_HEIGHT +
                    CONFIRM_VERTICAL_PADDING + style.title_height + style.button_row_height;
                const canvas::Rect rect{(width - panel_width) / 2.0f,
                                        (height - panel_height) / 2.0f, panel_width, panel_height};
                if (panel.is_null()) {
                    *panel_setup = [rect, window, bounds](canvas::ViewId id,
                                                          std::optional<canvas::Rect> now) {
                        const canvas::Rect w = now.value_or(window);
                        const canvas::Rect centred{(w.width - rect.width) / 2.0f,
                                                   (w.height - rect.height) / 2.0f, rect.width,
                                                   rect.height};
                        canvas::set_view_bounds_in_effect(id, centred);
                        bounds.set(centred);
                        canvas::push_focus_frame_in_effect(id, id, DIALOG_FRAME);
                    };
                } else {
                    container_id.set(panel);
                    view_id.set(panel);
                    canvas::set_view_bounds_in_effect(panel, rect);
                }
                log::info("[DialogBuilder] About to set container bounds_signal to {}",
                          canvas::debug(rect));
                bounds.set(rect);
                log::info("[DialogBuilder] Set container bounds_signal - effect should re-run now");
                if (!panel.is_null()) {
                    canvas::push_focus_frame_in_effect(panel, panel, DIALOG_FRAME);
                    log::info("[DialogBuilder] Pushed focus frame for dialog {}", panel);
                }
            });
        });

    return DialogHandle{view_id, unit_signal, is_open, result, close};
}

}  // namespace zelkor::dialog
