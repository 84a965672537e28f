#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/ids.h"

// The per-thread slots through which the reactive runtime learns which view's code is running:
// the tree sets them around a view's hooks and its layout computation, and signal reads made
// meanwhile become dependencies of that view.
namespace zelkor::canvas {

// Which views must be laid out again when a signal changes. The two maps are kept in step: a
// pair (signal, view) is in both or in neither. Emptied sets may stay.
class LayoutDependencyRegistry {
public:
    void register_layout_dependency(reactive::SignalId signal, ViewId view);
    // Forgets every dependency of the view; the tree calls it just before the view's layout
    // runs again, so the registry always reflects the last layout.
    void remove_view(ViewId view);

    const std::unordered_set<ViewId>* views_for(reactive::SignalId signal) const;
    const std::unordered_set<reactive::SignalId>* signals_for(ViewId view) const;

private:
    std::unordered_map<reactive::SignalId, std::unordered_set<ViewId>> views_by_signal_;
    std::unordered_map<ViewId, std::unordered_set<reactive::SignalId>> signals_by_view_;
};

// The view whose code runs now; none outside view hooks and layout.
std::optional<ViewId> current_view();
void set_current_view(std::optional<ViewId> view);

// True only while a view's layout algorithm runs.
bool in_layout_phase();
void set_in_layout_phase(bool in_layout);

// This thread's layout dependencies, in a cell so that a re-entrant use is detected rather
// than corrupting the maps.
const base::SharedCell<LayoutDependencyRegistry>& layout_registry();

}  // namespace zelkor::canvas
