#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/board_meshes.h"
#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/pedagogy_runner.h"
#include "game/tessaglobe_words/word_properties.h"

// The game's side of a tutorial recording: every action of the tutorial runner performed on
// the live game content, exactly as the game's own records allow, without input handling,
// tutorial gate or confirmation; and the capture run's share of the frame tick.
namespace tessaglobe::app {

// The overlays a lesson reaches: eased camera moves, the score scroll and the token dock.
// An empty camera entry moves the orbit camera to its target at once (the frame shows where
// the move ends); an empty score-scroll or dock entry shows nothing.
struct TutorialOverlays {
    std::function<void()> camera_home;
    std::function<void()> camera_rotate_180;
    std::function<void(const pedagogy_action::CameraOrbit&)> camera_orbit;
    std::function<void(const words::ScoreBreakdown&, std::uint32_t coins_spent)> push_breakdown;
    std::function<void(const std::string&)> push_message;
    std::function<void()> invalidate_token_dock;
};

// What the actions need besides the content: the game screen's signals and highlight
// materials (for refresh_ui) and the overlays.
struct TutorialActionTarget {
    const TessaglobeContent& content;
    const HighlightMaterials& highlights;
    const UiSignals& ui;
    const TutorialOverlays& overlays;
};

// The home view of the orbit camera, where every game starts.
inline constexpr float HOME_YAW = 0.6f;
inline constexpr float HOME_PITCH = 0.4f;
inline constexpr float HOME_DISTANCE = 3.0f;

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

// The capture run's part of the frame tick: starts the next queued lesson when the runner is
// idle, advances the running one and performs what it asks. Answers the status the process
// must end with once the run is over; nothing while it goes on or outside capture mode.
std::optional<int> run_tutorial_capture_frame(const TutorialActionTarget& target);

}  // namespace tessaglobe::app
