/*
 * Builds the general container's layout algorithms and state, and creates its child descriptions
 * once it is mounted. The description keeps its children in a shared holder that create_state
 * hands to the state. on_mount schedules a structural effect that empties that holder into the
 * tree under the container's id. Painting uses the signals and shadows copied into the state by
 * create_state.
 */
#include "zelkor/zelkor_canvas/containers/dud_container.h"

#include <utility>

#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/visuals/container_visuals.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

// Settings shared by row() and column(), which differ only in gap and direction; wrap and
// align_content are stored as raw numbers and copied unchanged by layout_algorithm.
FlexLayout flex_line(float gap, FlexDirection direction) {
    FlexLayout layout;
    layout.gap = gap;
    layout.direction = direction;
    layout.justify_content = JustifyContent::Start;
    layout.align_items = AlignItems::Stretch;
    layout.wrap = 0;
    layout.align_content = 3;
    layout.compress_overflow = true;
    return layout;
}

}  // namespace

DUDContainerView::DUDContainerView(DUDLayout layout) : layout(std::move(layout)) {}

DUDContainerView DUDContainerView::row(float gap) {
    return DUDContainerView(DUDLayout::flex(flex_line(gap, FlexDirection::Row)));
}

DUDContainerView DUDContainerView::column(float gap) {
    return DUDContainerView(DUDLayout::flex(flex_line(gap, FlexDirection::Column)));
}

DUDContainerView&& DUDContainerView::with_background(reactive::MaybeRwSignal<Background> value) && {
    background = std::move(value);
    return std::move(*this);
}

DUDContainerView&& DUDContainerView::with_intrinsic_width(
    reactive::MaybeReadSignal<float> value) && {
    intrinsic_width_value = std::move(value);
    return std::move(*this);
}

DUDContainerView&& DUDContainerView::with_child(std::unique_ptr<View> child) && {
    children.borrow_mut()->push_back(std::move(child));
    return std::move(*this);
}

// Returns a fresh algorithm on each call. A flex layout is copied and its padding replaced by the
// container's padding. A custom algorithm yields whatever try_clone_box returns, and a null custom
// pointer yields nullptr. none() and other() give nullptr, so nothing is laid out.
std::unique_ptr<LayoutAlgorithm> DUDContainerView::layout_algorithm() const {
    if (const auto* flex = std::get_if<FlexLayout>(&layout.value)) {
        auto copy = std::make_unique<FlexLayout>(*flex);
        copy->padding = padding;
        return copy;
    }
    if (const auto* custom = std::get_if<std::unique_ptr<LayoutAlgorithm>>(&layout.value)) {
        return *custom ? (*custom)->try_clone_box() : nullptr;
    }
    return nullptr;
}

// The state gets its own copies of the visuals but shares the children holder, so children added
// to the description before mounting reach the state.
std::unique_ptr<ViewState> DUDContainerView::create_state() const {
    return std::make_unique<DUDContainerState>(background, border, corner_radii, shadows, children);
}

DUDContainerState::DUDContainerState(reactive::MaybeRwSignal<Background> background,
                                     reactive::MaybeRwSignal<Border> border,
                                     reactive::MaybeRwSignal<CornerRadii> corner_radii,
                                     std::vector<theme::ShadowToken> shadows,
                                     PendingChildren children)
    : background_(std::move(background)),
      border_(std::move(border)),
      corner_radii_(std::move(corner_radii)),
      shadows_(std::move(shadows)),
      children_(std::move(children)) {}

void create_pending_children(const PendingChildren& children, ViewId parent) {
    // The list is moved out under a short borrow that ends before any child is created, so
    // creation runs with the holder not borrowed.
    std::vector<std::unique_ptr<View>> taken;
    {
        auto list = children.borrow_mut();
        taken = std::move(*list);
        // A moved-from vector is valid but unspecified; clear makes it surely empty, and that is
        // what keeps a second mount from creating the children again.
        list->clear();
    }
    for (std::unique_ptr<View>& child : taken) {
        create_child_boxed_in_effect(std::move(child), parent);
    }
}

void DUDContainerState::on_mount(ViewContext& ctx) {
    // No dependencies: the effect runs once, in the next structural flush. Since the holder is
    // emptied, a second mount of the same description creates nothing again.
    reactive::create_structural_effect_with_deps({}, [children = children_, parent = ctx.view_id] {
        reactive::suspend_effect([&] { create_pending_children(children, parent); });
    });
}

void DUDContainerState::paint_visuals(ImmediateRenderer& renderer,
                                      const Bounds& local_bounds) const {
    render_container_visuals(renderer, local_bounds, background_, border_, corner_radii_, shadows_);
}

// Converts the context's rect into an origin and a size, e.g. x 4, y 1, width 30, height 46
// becomes {{4, 1}, {30, 46}}.
void DUDContainerState::record_render_ops(PaintContext& paint) {
    paint_visuals(paint.renderer, Bounds{{paint.local_bounds.x, paint.local_bounds.y},
                                         {paint.local_bounds.width, paint.local_bounds.height}});
}

}  // namespace zelkor::canvas
