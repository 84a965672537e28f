// Floating overlays: stacking, dismissal and the click-outside callback.
#include <algorithm>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {

void register_click_outside_dismiss_callback(ClickOutsideCallback callback) {
    ui_context().click_outside_dismiss = std::move(callback);
}

ClickOutsideCallback click_outside_dismiss_callback() {
    return ui_context().click_outside_dismiss;
}

TransitionResult ViewTree::set_floating(ViewId id, Layer layer, std::optional<ViewId> anchor,
                                        std::uint8_t dismiss) {
    using Kind = StateTransitionError::Kind;
    ViewLifecycleState* life = lifecycle_.get(id);
    if (!life) return std::unexpected(StateTransitionError::simple(Kind::ViewNotFound, id));
    if (life->is<ViewLifecycleState::Floating>()) {
        return std::unexpected(StateTransitionError::simple(Kind::AlreadyFloating, id));
    }
    if (life->is<ViewLifecycleState::Destroyed>()) {
        return std::unexpected(StateTransitionError::simple(Kind::ViewDestroyed, id));
    }
    // A lifecycle entry outlives a removed view until its slot is reused.
    if (!views_.contains(id)) {
        return std::unexpected(StateTransitionError::simple(Kind::ViewNotFound, id));
    }
    if (anchor && !lifecycle_.get(*anchor)) {
        return std::unexpected(StateTransitionError::simple(Kind::AnchorNotFound, *anchor));
    }
    if (auto* attached = life->get<ViewLifecycleState::Attached>(); attached && attached->parent) {
        const ViewId parent = *attached->parent;
        if (std::vector<ViewId>* list = children_.get(parent)) std::erase(*list, id);
        parents_.remove(id);
        // The view no longer takes room in its parent, so the siblings have to be laid out again.
        mark_needs_layout(parent);
    }
    const std::uint64_t order = next_floating_order_++;
    life->state = ViewLifecycleState::Floating{dismiss, 1, layer, anchor};
    floating_[id] = FloatingEntry{order};
    with_state(id, [](ViewState& state, ViewContext& ctx) { state.on_floating(ctx); });
    reactive::flush_sync();
    return {};
}

ViewId ViewTree::create_overlay_view_with_anchor(std::unique_ptr<View> view, Layer layer,
                                                 std::optional<ViewId> anchor,
                                                 std::uint8_t dismiss) {
    const ViewId id = create_view(std::move(view));
    mount(id);
    if (auto result = set_floating(id, layer, anchor, dismiss); !result) {
        log::error("Failed to set overlay {} as floating: {}", id, result.error());
    }
    return id;
}

ViewId ViewTree::create_overlay_view(std::unique_ptr<View> view) {
    return create_overlay_view_with_anchor(std::move(view), Layer::Overlay, std::nullopt,
                                           DISMISS_BOTH);
}

std::vector<std::pair<ViewId, Layer>> ViewTree::get_floating_views() const {
    struct Entry {
        ViewId id;
        Layer layer;
        std::uint64_t order;
    };
    std::vector<Entry> entries;
    entries.reserve(floating_.size());
    for (const auto& [id, entry] : floating_) {
        const ViewLifecycleState* life = lifecycle_.get(id);
        const auto* floating = life ? life->get<ViewLifecycleState::Floating>() : nullptr;
        if (floating && floating->visible == 1)
            entries.push_back({id, floating->layer, entry.order});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.order < b.order;
    });
    std::vector<std::pair<ViewId, Layer>> list;
    list.reserve(entries.size());
    for (const Entry& e : entries) list.emplace_back(e.id, e.layer);
    return list;
}

std::vector<std::pair<ViewId, Layer>> ViewTree::get_visible_floating_views() const {
    return get_floating_views();
}

std::vector<ViewId> ViewTree::get_escape_dismissable_overlays() const {
    std::vector<std::pair<std::uint64_t, ViewId>> entries;
    for (const auto& [id, entry] : floating_) {
        const ViewLifecycleState* life = lifecycle_.get(id);
        const auto* floating = life ? life->get<ViewLifecycleState::Floating>() : nullptr;
        if (floating &&
            (floating->dismiss == DISMISS_ESCAPE || floating->dismiss == DISMISS_BOTH)) {
            entries.emplace_back(entry.order, id);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ViewId> ids;
    ids.reserve(entries.size());
    for (const auto& e : entries) ids.push_back(e.second);
    return ids;
}

std::vector<ViewId> ViewTree::overlay_anchor_chain(ViewId overlay) const {
    // The overlay, then what it hangs from: its anchor, and when that anchor lies in another
    // overlay, that overlay and its own anchor, and so on. Bounded by the overlay count, so
    // anchors that point at each other cannot loop.
    std::vector<ViewId> chain;
    std::optional<ViewId> at = overlay;
    for (std::size_t step = 0; at && step <= floating_.size(); ++step) {
        // The top of the view's parent chain: an overlay when the view lies in one.
        ViewId top = *at;
        while (const ViewId* up = parents_.get(top)) top = *up;
        const ViewLifecycleState* life = lifecycle_.get(top);
        const auto* floating = life ? life->get<ViewLifecycleState::Floating>() : nullptr;
        if (*at != top) chain.push_back(*at);
        if (!floating) break;
        chain.push_back(top);
        at = floating->anchor;
    }
    return chain;
}

std::pair<std::vector<ViewId>, bool> ViewTree::dismiss_floating_on_click_outside(
    std::optional<ViewId> hit) const {
    std::vector<std::pair<std::uint64_t, ViewId>> candidates;
    for (const auto& [id, entry] : floating_) {
        const ViewLifecycleState* life = lifecycle_.get(id);
        const auto* floating = life ? life->get<ViewLifecycleState::Floating>() : nullptr;
        if (floating &&
            (floating->dismiss == DISMISS_CLICK_OUTSIDE || floating->dismiss == DISMISS_BOTH)) {
            candidates.emplace_back(entry.order, id);
        }
    }
    // Oldest first, so the dismissal order does not depend on the hash map.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // What the press landed in, followed up its anchors: an overlay opened from another one
    // (a submenu from its menu) keeps that one open when pressed.
    const std::vector<ViewId> hit_chain = hit ? overlay_anchor_chain(*hit) : std::vector<ViewId>{};
    std::vector<ViewId> dismissed;
    bool inside = false;
    for (const auto& [order, id] : candidates) {
        if (!hit) {
            dismissed.push_back(id);
            continue;
        }
        // A press in the overlay, on anything it hangs from, or in an overlay that hangs from
        // it is inside: a chain of anchored overlays dismisses as one.
        bool kept = std::find(hit_chain.begin(), hit_chain.end(), id) != hit_chain.end();
        for (const ViewId link : overlay_anchor_chain(id)) {
            kept = kept || is_self_or_ancestor(link, *hit);
        }
        if (kept) {
            inside = true;
        } else {
            dismissed.push_back(id);
        }
    }
    return {dismissed, inside};
}

}  // namespace zelkor::canvas
