#pragma once

#include <cstdint>
#include <string>

#include "game/tessaglobe_app/content/app.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_reactive/signal.h"

// The game's menu bar: the application menu, Game (new games of every board size, copying and
// saving the game log), Edit and Theme. Every item captures copies of the content's handles,
// so the bar acts on whatever game is running when an item is chosen.
namespace tessaglobe::app {

// The board levels the New Game submenu offers, smallest first.
inline constexpr std::uint32_t SMALLEST_BOARD_LEVEL = 4;
inline constexpr std::uint32_t LARGEST_BOARD_LEVEL = 10;

// The number of cells the board of a level has: 10(n + 1)² + 2.
std::uint32_t board_cell_count(std::uint32_t level);

// "Size {} ({} cells)".
std::string new_game_label(std::uint32_t level);

// The New Game submenu, a separator, "Copy Game Log" and "Save Game Log". A size asks the
// next frame for a new game of its level (a later choice before that frame wins). Copying
// puts the log's CSV on the clipboard and says so in the score scroll; a clipboard that
// refuses the text shows "Copy failed", never a copy that did not happen. Saving shows the
// written file's name, or "Save failed".
zelkor::menu::MenuItems game_menu_items(const TessaglobeContent& content);

// The kit's application menu for "Lexorb" without the inspector switch, and with the
// separators it leaves side by side reduced to one.
zelkor::menu::MenuItems app_menu_items(zelkor::reactive::RwSignal<std::string> status,
                                       zelkor::reactive::RwSignal<bool> inspector);

// The whole bar: "Lexorb", "&Game", "&Edit", "&Theme".
zelkor::menu::MenuBarView build_game_menubar(const TessaglobeContent& content,
                                             zelkor::reactive::RwSignal<std::string> status,
                                             zelkor::reactive::RwSignal<bool> inspector);

}  // namespace tessaglobe::app
