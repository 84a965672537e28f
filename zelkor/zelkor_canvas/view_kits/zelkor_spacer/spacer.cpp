/*
 * Each Spacer is given a SpacerState, whose paint pass records nothing.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"

namespace zelkor::spacer {

std::unique_ptr<canvas::ViewState> Spacer::create_state() const {
    return std::make_unique<SpacerState>();
}

}  // namespace zelkor::spacer
