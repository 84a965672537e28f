#pragma once

#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/visuals/background.h"
#include "zelkor/zelkor_canvas/visuals/border.h"
#include "zelkor/zelkor_canvas/visuals/corner_radii.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// The general row-or-column container: a background, a border, corner radii and drop shadows
// around children that it lays out with a flex layout or an algorithm of the caller's choice.
// Its children travel as descriptions until the container is mounted; a structural effect then
// creates them in the tree, so a container can be described anywhere, even with no tree yet.
namespace zelkor::canvas {

class ImmediateRenderer;

// How a container lays its children out: not at all, with a flex layout (whose padding the
// container's own padding replaces), or with a custom algorithm that is copied when it can be.
// A container may also carry an object of the caller's that is no layout algorithm; it rides
// along untouched and the container then lays nothing out.
struct DUDLayout {
    std::variant<std::monostate, FlexLayout, std::shared_ptr<const void>,
                 std::unique_ptr<LayoutAlgorithm>>
        value;

    static DUDLayout none() { return {}; }
    static DUDLayout flex(FlexLayout layout) { return {std::move(layout)}; }
    static DUDLayout other(std::shared_ptr<const void> object) { return {std::move(object)}; }
    static DUDLayout custom(std::unique_ptr<LayoutAlgorithm> algorithm) {
        return {std::move(algorithm)};
    }
};

// The descriptions a container still has to create, shared by the description and its state.
using PendingChildren = base::SharedCell<std::vector<std::unique_ptr<View>>>;

class DUDContainerView : public View {
public:
    explicit DUDContainerView(DUDLayout layout);

    // Flex rows and columns: start-justified, stretched across, overflow compressed.
    static DUDContainerView row(float gap);
    static DUDContainerView column(float gap);

    DUDContainerView&& with_background(reactive::MaybeRwSignal<Background> value) &&;
    DUDContainerView&& with_background_signal(reactive::MaybeRwSignal<Background> value) && {
        return std::move(*this).with_background(std::move(value));
    }
    DUDContainerView&& with_intrinsic_width(reactive::MaybeReadSignal<float> value) &&;
    // Appends a child description; it is created in the tree when the container is mounted.
    DUDContainerView&& with_child(std::unique_ptr<View> child) &&;
    template <typename V>
    requires std::is_base_of_v<View, std::decay_t<V>> DUDContainerView && with_child(V&& child) && {
        return std::move(*this).with_child(
            std::unique_ptr<View>(std::make_unique<std::decay_t<V>>(std::forward<V>(child))));
    }

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override { return "DUDContainer"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override {
        return intrinsic_width_value;
    }
    reactive::MaybeReadSignal<float> intrinsic_height() const override {
        return intrinsic_height_value;
    }
    float flex_grow() const override { return flex_grow_factor; }
    float flex_shrink() const override { return flex_shrink_factor; }
    std::uint8_t align_self() const override { return static_cast<std::uint8_t>(align_self_value); }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override;

    DUDLayout layout;
    reactive::MaybeRwSignal<Background> background{Background::none()};
    reactive::MaybeRwSignal<Border> border{Border::none()};
    reactive::MaybeRwSignal<CornerRadii> corner_radii{CornerRadii{}};
    std::vector<theme::ShadowToken> shadows;
    reactive::MaybeReadSignal<float> intrinsic_width_value{0.0f};
    reactive::MaybeReadSignal<float> intrinsic_height_value{0.0f};
    Padding padding;
    float flex_grow_factor = 0.0f;
    float flex_shrink_factor = 0.0f;
    AlignSelf align_self_value = AlignSelf::Auto;
    PendingChildren children;
};

class DUDContainerState : public ViewState {
public:
    DUDContainerState(reactive::MaybeRwSignal<Background> background,
                      reactive::MaybeRwSignal<Border> border,
                      reactive::MaybeRwSignal<CornerRadii> corner_radii,
                      std::vector<theme::ShadowToken> shadows, PendingChildren children);

    void on_mount(ViewContext& ctx) override;
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    void record_render_ops(PaintContext& paint) override;

    // Shadows, then the background, then the border, over the view's local bounds.
    void paint_visuals(ImmediateRenderer& renderer, const Bounds& local_bounds) const;

private:
    reactive::MaybeRwSignal<Background> background_;
    reactive::MaybeRwSignal<Border> border_;
    reactive::MaybeRwSignal<CornerRadii> corner_radii_;
    std::vector<theme::ShadowToken> shadows_;
    PendingChildren children_;
};

// Creates every description still held in `children` under `parent`, in order, leaving the
// holder empty; the body of the containers' mount effect.
void create_pending_children(const PendingChildren& children, ViewId parent);

}  // namespace zelkor::canvas
