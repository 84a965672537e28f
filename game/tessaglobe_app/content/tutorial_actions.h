#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/tutorial/runner.h"

// The game's side of a tutorial recording: every action of the tutorial runner performed on
// the live game content, exactly as the game's own records allow, without input handling,
// tutorial gate or confirmation; and the capture run's share of the frame tick.
namespace tessaglobe::app {

// What the actions need besides the content: the game screen's signals and highlight
// materials (for refresh_ui).
struct TutorialActionTarget {
    const TessaglobeContent& content;
    const HighlightMaterials& highlights;
    const UiSignals& ui;
};

inline constexpr std::string_view PEDAGOGY_COMPLETE_MESSAGE = "Pedagogy generation complete";

// Performs one action of kinds 0 to 13 (SetLetter to ResetWorld) and requests a global
// repaint. The screenshot and completion kinds belong to the frame tick
// (perform_tutorial_actions) and only request the repaint here. Each record is borrowed for
// the shortest span that needs it.
void execute_tutorial_action(const PedagogyAction& action, const TutorialActionTarget& target);

// Performs a frame's list in order: kinds 0 to 13 as above, a screenshot queued as a stable
// action (taken by the shell at the next stable frame), the completion message pushed to the
// score scroll.
void perform_tutorial_actions(const std::vector<PedagogyAction>& actions,
                              const TutorialActionTarget& target);

// The capture run's part of the frame tick: hands the run the screenshots that could not be
// written, starts the next queued lesson when the runner is idle, advances the running one and
// performs what it asks. Answers the status the process
// must end with once the run is over; nothing while it goes on or outside capture mode.
std::optional<int> run_tutorial_capture_frame(const TutorialActionTarget& target);

}  // namespace tessaglobe::app
