// The tree's structural flush: where effects that change the tree's shape run.
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

// The scoped flush lives with the structural-effects context and its deferred command queue.
std::size_t ViewTree::flush_structural_effects_scoped() {
    return canvas::flush_structural_effects_scoped(*this);
}

}  // namespace zelkor::canvas
