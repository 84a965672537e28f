#pragma once

// The click behaviour of a push button: a press followed by a release on the button, or an
// activation key down followed by its key up, is one click. It is the only behaviour there
// is, so the button's view and state carry its rules themselves (state_impl.cpp); the type
// names the behaviour in diagnostics.
namespace zelkor::canvas {

struct MomentaryBehavior {};

}  // namespace zelkor::canvas
