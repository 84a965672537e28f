// Painting: the main tree, then the overlays layer by layer.
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

// Paints the root at the origin, then a layer boundary, then the visible overlays sorted by layer
// and then by open order, each at Point{} rather than at an offset from its anchor.
void ViewTree::paint(ImmediateRenderer& renderer, gpu::Device* device, const gpu::Queue* queue,
                     std::uint32_t surface_width, std::uint32_t surface_height) {
    // Without per-view overrides every view paints with the tree-wide theme: read it once for
    // the whole pass instead of copying it for each view.
    std::optional<view_tree::theme::ThemeContext> shared;
    if (!has_theme_overrides()) shared = view_tree::theme::view_tree_theme_or_init().get();
    // A null pointer tells paint_view to resolve each view's own theme.
    const view_tree::theme::ThemeContext* theme = shared ? &*shared : nullptr;

    if (root_) {
        paint_view(*root_, renderer, device, queue, {0.0f, 0.0f}, surface_width, surface_height,
                   theme);
    } else {
        log::warn("[ViewTree::paint] No root set!");
    }
    // Pushed even when there are no overlays, so the main tree always ends its own layer.
    renderer.push_command(commands::LayerBoundary{});
    std::optional<Layer> previous;
    for (const auto& [id, layer] : get_visible_floating_views()) {
        // An extra boundary is pushed only where the layer changes between consecutive overlays.
        if (previous && *previous != layer) renderer.push_command(commands::LayerBoundary{});
        previous = layer;
        paint_view(id, renderer, device, queue, Point{}, surface_width, surface_height, theme);
    }
}

void ViewTree::paint_recursive_with_absolute(ViewId id, ImmediateRenderer& renderer,
                                             gpu::Device* device, const gpu::Queue* queue,
                                             Point parent_origin, std::uint32_t surface_width,
                                             std::uint32_t surface_height) {
    // Passes no shared theme, so each view in this subtree resolves its own.
    paint_view(id, renderer, device, queue, parent_origin, surface_width, surface_height, nullptr);
}

void ViewTree::paint_view(ViewId id, ImmediateRenderer& renderer, gpu::Device* device,
                          const gpu::Queue* queue, Point parent_origin, std::uint32_t surface_width,
                          std::uint32_t surface_height,
                          const view_tree::theme::ThemeContext* shared_theme) {
    const View* view = get_view(id);
    const Rect* stored = view ? bounds_.get(id) : nullptr;
    // A missing view or missing bounds paints with an empty rect at 0,0.
    const Rect bounds = stored ? *stored : Rect{};
    // Returning before any push means a suspended view and its subtree leave nothing on the
    // renderer's stacks.
    if (is_suspended(id)) return;

    // A refused (non-finite) offset still pushes an entry, so one pop per view always matches.
    (void)renderer.push_transform(bounds.x, bounds.y);
    // Clips to the view's own size unless the view allows overflow; an id without a view also
    // clips.
    const bool clips = !(view && view->allows_overflow());
    if (clips) renderer.queue_push_clip(0.0f, 0.0f, bounds.width, bounds.height);

    std::optional<view_tree::theme::ThemeContext> own_theme;
    if (!shared_theme) own_theme = get_effective_theme_for_view(id);
    const view_tree::theme::ThemeContext& theme = shared_theme ? *shared_theme : *own_theme;

    std::optional<Rect> visible;
    // The clip currently in effect, in local coordinates, is handed to the view as its visible
    // area.
    if (auto clip = renderer.current_clip_local()) visible = *clip;
    // Absolute origin, accumulated down the tree from each parent's origin.
    const Point origin{parent_origin.x + bounds.x, parent_origin.y + bounds.y};

    {
        auto states = states_.borrow();
        const std::unique_ptr<ViewState>* state = states->get(id);
        if (state && *state) {
            if (log::enabled(log::Level::Trace)) {
                log::trace("[ViewTree::paint] Recording render ops for {} at local_bounds={}", id,
                           debug(Rect{0.0f, 0.0f, bounds.width, bounds.height}));
            }
            PaintContext paint{Rect{0.0f, 0.0f, bounds.width, bounds.height},
                               origin,
                               bounds.size(),
                               id,
                               renderer,
                               device,
                               queue,
                               theme,
                               *this,
                               surface_width,
                               surface_height,
                               visible};
            // The paint theme reference is set only for the duration of the recording and cleared
            // right after.
            set_current_paint_theme_ref(&theme);
            with_effective_locale(get_effective_locale_for_view(id),
                                  [&] { (*state)->record_render_ops(paint); });
            set_current_paint_theme_ref(nullptr);
        }
    }

    // A view that paints its own children stops the recursion here.
    if (!(view && view->paints_children())) {
        // A copy: the list is read while states record, which must not change the tree.
        const std::vector<ViewId> kids = children(id);
        for (ViewId child : kids) {
            paint_view(child, renderer, device, queue, origin, surface_width, surface_height,
                       shared_theme);
        }
    }

    // Pops in the reverse order of the pushes: the clip first, then the transform.
    if (clips) {
        renderer.push_command(commands::PopClip{});
        renderer.pop_clip_stack();
    }
    renderer.pop_transform();
}

}  // namespace zelkor::canvas
