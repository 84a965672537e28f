#pragma once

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

// Makes the screen's own records (highlight materials, UI signals) and its views over the
// content's shared handles.
GameScreen build_game_screen(const TessaglobeContent& content);

// The Play button's green look over the neutral style, 20 px text.
zelkor::canvas::ButtonStyle play_button_style();

}  // namespace tessaglobe::app
