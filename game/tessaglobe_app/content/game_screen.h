#pragma once

#include <cstdint>
#include <memory>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/style.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The game's screen in the shell's content area: the 3D board with the current word under it,
// the interactive tutorial's sidebar beside it while a tutorial shows it, and on the right a
// 200-wide Actions column of five tile actions, then Done, Screenshot and
// Play at the bottom. Built once; a new game changes the scene, never these views.
namespace tessaglobe::app {

struct GameScreen {
    // Shared by every callback of the screen's views.
    std::shared_ptr<GameHandlers> handlers;
    // The outer row, to be added to the content area; it takes the area's free space.
    std::unique_ptr<zelkor::canvas::View> view;
};

// The smallest window (logical pixels) in which the board's overlays, placed where they
// belong, fit beside each other. The width leaves the board 988 px beside the 200-wide
// Actions column and the content area's margins: the 648 px token dock between the 156 px
// corners of the board-progress and word captions, with a gap, and the statistics, the camera
// buttons and the score panels side by side along its top. The height leaves the board
// 360 px (the menu row, the content area's margins, the word row and the status row take the
// other 174), so that the statistics, which reach 251.2 px down from the board's top to the word
// clock, end above the dock, which stands 108 px above the board's bottom.
inline constexpr std::uint32_t MIN_WINDOW_WIDTH = 1220;
inline constexpr std::uint32_t MIN_WINDOW_HEIGHT = 534;

// Makes the screen's own records (highlight materials, UI signals) and its views over the
// content's shared handles.
GameScreen build_game_screen(const TessaglobeContent& content);

// The Play button's green look over the neutral style, 20 px text.
zelkor::canvas::ButtonStyle play_button_style();

}  // namespace tessaglobe::app
