#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::canvas {

namespace {

thread_local std::optional<ViewId> CURRENT_VIEW;
thread_local bool IN_LAYOUT_PHASE = false;

}  // namespace

void LayoutDependencyRegistry::register_layout_dependency(reactive::SignalId signal, ViewId view) {
    views_by_signal_[signal].insert(view);
    signals_by_view_[view].insert(signal);
}

void LayoutDependencyRegistry::remove_view(ViewId view) {
    auto it = signals_by_view_.find(view);
    if (it == signals_by_view_.end()) return;
    for (reactive::SignalId signal : it->second) {
        auto views = views_by_signal_.find(signal);
        if (views != views_by_signal_.end()) views->second.erase(view);
    }
    signals_by_view_.erase(it);
}

const std::unordered_set<ViewId>* LayoutDependencyRegistry::views_for(
    reactive::SignalId signal) const {
    auto it = views_by_signal_.find(signal);
    return it == views_by_signal_.end() ? nullptr : &it->second;
}

const std::unordered_set<reactive::SignalId>* LayoutDependencyRegistry::signals_for(
    ViewId view) const {
    auto it = signals_by_view_.find(view);
    return it == signals_by_view_.end() ? nullptr : &it->second;
}

std::optional<ViewId> current_view() {
    return CURRENT_VIEW;
}
void set_current_view(std::optional<ViewId> view) {
    CURRENT_VIEW = view;
}

bool in_layout_phase() {
    return IN_LAYOUT_PHASE;
}
void set_in_layout_phase(bool in_layout) {
    IN_LAYOUT_PHASE = in_layout;
}

const base::SharedCell<LayoutDependencyRegistry>& layout_registry() {
    thread_local base::SharedCell<LayoutDependencyRegistry> registry;
    return registry;
}

}  // namespace zelkor::canvas
