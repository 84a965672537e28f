/*
 * Builds the tutorial sidebar panel and the row slot that hosts it. The slot's state runs a
 * structural effect keyed on the controller's `visible` signal: it creates the panel as the slot's
 * child when `visible` turns true and destroys it when it turns false. The panel's width and texts
 * are memos over `visible`, `width` and the text signals, so a folded panel shrinks to a sliver
 * and shows no text. Both buttons write into the shared `pending_event` cell, which
 * take_tutorial_event empties. The show and hide helpers set `visible` and `width` together.
 */
#include "game/tessaglobe_app/content/tutorial_sidebar.h"

#include <utility>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace tessaglobe::app {
namespace {

using zelkor::canvas::Background;
using zelkor::canvas::ButtonPreset;
using zelkor::canvas::DUDContainerView;
using zelkor::canvas::MomentaryButtonBuilder;
using zelkor::canvas::View;
using zelkor::label::LabelBuilder;
using zelkor::label::LabelSize;
using zelkor::label::LabelVariant;

// Moves a built view value into a heap object of its own decayed type, so builder chains that
// yield values can be returned as `unique_ptr<View>`.
template <typename V>
std::unique_ptr<View> boxed(V&& view) {
    return std::make_unique<std::decay_t<V>>(std::forward<V>(view));
}

// The panel's inner width: its own less the padding on both sides.
constexpr float PADDING = 12.0f;
// Any width at or below this is raised to it. For example, a hidden panel's 0 becomes 0.001.
constexpr float FOLDED_WIDTH = 0.001f;

// Holds the panel while the sidebar is visible and nothing otherwise.
class SidebarSlotState : public zelkor::canvas::DUDContainerState {
public:
    // Takes the container's look and children from the view, and keeps a copy of the controller
    // for the effect to capture.
    SidebarSlotState(const DUDContainerView& view, TutorialSidebarController controller)
        : DUDContainerState(view.background, view.border, view.corner_radii, view.shadows,
                            view.children),
          controller_(std::move(controller)) {}

    void on_mount(zelkor::canvas::ViewContext& ctx) override {
        // The base container is mounted first, so the slot exists before the effect can create a
        // child in it.
        DUDContainerState::on_mount(ctx);
        // Holds the id of the panel the effect created. It is shared so that each run of the
        // effect, which outlives on_mount, sees the previous run's result.
        auto panel = std::make_shared<std::optional<zelkor::canvas::ViewId>>();
        const auto controller = controller_;
        // The effect's only listed dependency is `visible`, so it reruns when `visible` changes
        // and not when `width` or the texts change.
        zelkor::reactive::create_structural_effect_with_deps(
            {controller.visible.id()}, [controller, panel, slot = ctx.view_id] {
                zelkor::reactive::suspend_effect([&] {
                    // The untracked read keeps the dependency list to the one given explicitly.
                    const bool visible = controller.visible.get_untracked();
                    // Both branches check the current state, so a repeated value does nothing. A
                    // second show builds no second panel, and a hide with no panel destroys
                    // nothing.
                    if (visible && !*panel) {
                        *panel = zelkor::canvas::create_child_boxed_in_effect(
                            build_tutorial_sidebar(controller), slot);
                    } else if (!visible && *panel) {
                        zelkor::canvas::destroy_view_in_effect(**panel);
                        // The panel id is cleared after destruction, so the next show builds a
                        // fresh panel.
                        panel->reset();
                    }
                });
            });
    }

private:
    TutorialSidebarController controller_;
};

class SidebarSlot : public DUDContainerView {
public:
    explicit SidebarSlot(TutorialSidebarController controller)
        : DUDContainerView(DUDContainerView::row(0.0f)), controller_(std::move(controller)) {
        // The slot never shrinks, so the board beside it cannot squeeze the panel narrower than
        // the width it asks for.
        flex_shrink_factor = 0.0f;
    }

    // Each state gets its own copy of the controller held by the view.
    std::unique_ptr<zelkor::canvas::ViewState> create_state() const override {
        return std::make_unique<SidebarSlotState>(*this, controller_);
    }
    std::string_view type_name() const override { return "TutorialSidebarSlot"; }

private:
    TutorialSidebarController controller_;
};

}  // namespace

std::unique_ptr<View> build_tutorial_sidebar_slot(const TutorialSidebarController& controller) {
    return std::make_unique<SidebarSlot>(controller);
}

std::unique_ptr<View> build_tutorial_sidebar(const TutorialSidebarController& controller) {
    // The signals are captured by value, so the memos and click handlers do not depend on the
    // `controller` reference outliving this call.
    const auto visible = controller.visible;
    const auto width = controller.width;
    // The layout reads an intrinsic width of 0 as none given (the children's width instead),
    // so a folded panel asks for a width too small to show.
    const auto panel_width = zelkor::reactive::create_memo([=] {
        // Examples: visible with width 320 gives 320; hidden gives 0, raised to 0.001; visible
        // with width 0 also gives 0.001.
        const float w = visible.get() ? width.get() : 0.0f;
        return w > FOLDED_WIDTH ? w : FOLDED_WIDTH;
    });
    // Hidden, the panel keeps no text that could spill out of its empty width.
    const auto shown = [visible](zelkor::reactive::RwSignal<std::string> text) {
        return zelkor::reactive::create_memo(
            [visible, text] { return visible.get() ? text.get() : std::string(); });
    };
    // Computed once from the expanded width, not from the `width` signal. For example, an expanded
    // width of 300 gives 276.
    const float text_width = controller.animator.expanded_width - 2.0f * PADDING;

    const auto pending = controller.pending_event;
    // Builds one click handler per event kind. Each press overwrites whatever event the cell still
    // holds.
    const auto report = [pending](TutorialEvent event) {
        return [pending, event] { *pending->borrow_mut() = event; };
    };

    auto buttons = DUDContainerView::row(8.0f);
    auto gap = DUDContainerView::row(0.0f);
    // The growing gap takes the column's spare height, which pushes the button row to the bottom
    // of the panel.
    gap.flex_grow_factor = 1.0f;

    auto panel = DUDContainerView::column(10.0f)
                     .with_intrinsic_width(panel_width)
                     .with_background(Background::solid({0.16f, 0.17f, 0.2f, 0.96f}));
    panel.padding = {.top = PADDING, .right = PADDING, .bottom = PADDING, .left = PADDING};
    // The panel does not shrink, just like its slot.
    panel.flex_shrink_factor = 0.0f;

    return boxed(std::move(panel)
                     .with_child(LabelBuilder(shown(controller.title))
                                     .size(LabelSize::Large)
                                     .variant(LabelVariant::Primary)
                                     .max_width(text_width)
                                     .truncate()
                                     .build())
                     .with_child(LabelBuilder(shown(controller.body))
                                     .size(LabelSize::Medium)
                                     .variant(LabelVariant::Primary)
                                     .max_width(text_width)
                                     .truncate()
                                     .build())
                     .with_child(LabelBuilder(shown(controller.step_text))
                                     .size(LabelSize::Small)
                                     .variant(LabelVariant::Accent)
                                     .max_width(text_width)
                                     .truncate()
                                     .build())
                     .with_child(std::move(gap))
                     .with_child(std::move(buttons)
                                     .with_child(MomentaryButtonBuilder(std::string("Close"))
                                                     .style_preset(ButtonPreset::Ghost)
                                                     .enabled(visible)
                                                     .on_click(report(TutorialEvent::Closed))
                                                     .build())
                                     .with_child(MomentaryButtonBuilder(controller.button_label)
                                                     .style_preset(ButtonPreset::Primary)
                                                     .enabled(visible)
                                                     .on_click(report(TutorialEvent::NextPressed))
                                                     .build())));
}

// `visible` is set first; that change is what makes the slot's effect create the panel.
void show_tutorial_sidebar(const TutorialSidebarController& controller) {
    controller.visible.set(true);
    controller.width.set(controller.animator.expanded_width);
}

void hide_tutorial_sidebar(const TutorialSidebarController& controller) {
    controller.visible.set(false);
    controller.width.set(0.0f);
}

std::optional<TutorialEvent> take_tutorial_event(const TutorialSidebarController& controller) {
    // The exchange leaves the cell empty, so each event is returned once. The result is nullopt
    // when no press is waiting.
    return std::exchange(*controller.pending_event->borrow_mut(), std::nullopt);
}

}  // namespace tessaglobe::app
