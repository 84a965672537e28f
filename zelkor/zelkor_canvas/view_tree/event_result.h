#pragma once

#include <cstdint>

namespace zelkor::canvas {

// What every layer of event dispatch answers for an event it was given, with the same meaning
// everywhere: a view state, the tree's dispatch functions and the application shell.
// Handled stops the event where it is. NotHandled lets it go on: to the parent view while the
// event bubbles, or to whatever the caller does with an event nobody took.
enum class EventResult : std::uint8_t { Handled, NotHandled };

}  // namespace zelkor::canvas
