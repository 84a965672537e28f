#pragma once

#include "zelkor/zelkor_canvas/view_tree/view_event.h"

// Holding the player's input. While a hold is in place, pointer, wheel, key, text and touch
// events are dropped before they reach a command chord or the tree; window events (resize,
// focus, suspend) still pass, and closing the window is the platform's and still works. A
// scripted run that owns the window (a tutorial recording) holds the input, so that nothing
// but the script moves what its frames show. Holds of one UI thread nest.
namespace zelkor::canvas {

class PlayerInputHold {
public:
    PlayerInputHold();
    ~PlayerInputHold();
    PlayerInputHold(const PlayerInputHold&) = delete;
    PlayerInputHold& operator=(const PlayerInputHold&) = delete;
};

bool player_input_held();

// Whether the event is the player's: what a hold drops.
bool is_player_input(const ViewEvent& event);

}  // namespace zelkor::canvas
