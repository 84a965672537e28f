#pragma once

#include <memory>

#include "game/tessaglobe_app/tutorial/engine.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The interactive tutorial's sidebar: a panel at the side of the game screen with the
// tutorial's title, its text and the current step, and the buttons that answer it. The panel
// only shows the controller's signals and reports presses through its pending event; what a
// press means is the game's to decide.
namespace tessaglobe::app {

// A column as wide as the controller's `width` while `visible` holds (no width otherwise):
// the title, the body, the step text, then Close and the button named by `button_label`.
// Next leaves `TutorialEvent::NextPressed` in the pending event, Close leaves
// `TutorialEvent::Closed`; a later press replaces an event nobody took yet.
std::unique_ptr<zelkor::canvas::View> build_tutorial_sidebar(
    const TutorialSidebarController& controller);

// The sidebar's place in a row of the game screen: empty, and so without width, while the
// controller's `visible` is false; the panel above is created in it when the sidebar is shown
// and removed when it is hidden, so a hidden sidebar takes nothing from the board beside it.
std::unique_ptr<zelkor::canvas::View> build_tutorial_sidebar_slot(
    const TutorialSidebarController& controller);

// Unfolds the panel to the animator's expanded width.
void show_tutorial_sidebar(const TutorialSidebarController& controller);
// Folds it away: not visible, no width.
void hide_tutorial_sidebar(const TutorialSidebarController& controller);

// The event a press left, taken once.
std::optional<TutorialEvent> take_tutorial_event(const TutorialSidebarController& controller);

}  // namespace tessaglobe::app
