#pragma once

#include <string>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"
#include "zelkor/zelkor_reactive/signal.h"

// Ready-made item lists for an application's menu bar: the application menu, the edit menu
// routed to the focused view, and one radio choice per registered theme. The application puts
// each list under a title of its own; the actions report in the status text it supplies.
namespace zelkor::menu {

// About, Toggle Inspector and Quit, with separators between them.
MenuItems create_app_menu_items(const std::string& app_name, reactive::RwSignal<bool> inspector,
                                reactive::RwSignal<std::string> status);

// Undo, Redo, Cut, Copy, Paste and Select All, enabled while the focused view can run them.
MenuItems create_edit_menu_items(reactive::RwSignal<std::string> status);

// One radio item per registered theme, sorted by name, the installed theme preselected.
// Choosing one installs it for the canvas and the view tree.
MenuItems create_theme_menu_items(reactive::RwSignal<std::string> status);

// What Quit calls with exit status 0; std::exit unless replaced (tests replace it). Passing an
// empty function restores std::exit.
void set_quit_handler(std::function<void(int)> handler);

}  // namespace zelkor::menu
