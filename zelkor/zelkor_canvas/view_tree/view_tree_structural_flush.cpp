// The tree's structural flush: where effects that change the tree's shape run.
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {

// The runtime's structural flush with the tree's bookkeeping around it. Structural effect
// bodies reach the tree through their own context; when that context and its deferred
// command queue exist they belong here, around and after the runtime's flush.
std::size_t ViewTree::flush_structural_effects_scoped() {
    const std::size_t total = reactive::flush_structural_effects();
    if (total > 0) force_layout_ = true;
    return total;
}

}  // namespace zelkor::canvas
