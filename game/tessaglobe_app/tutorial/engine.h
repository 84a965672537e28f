#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/rules/action_table.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_app/tutorial/scripts.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_reactive/signal.h"

// The core of the interactive tutorial: an engine that walks the steps of a loaded tutorial,
// the gate the play and tile-action buttons pass through, the sidebar's reactive state and the
// record of completed tutorials. Nothing loads a tutorial yet, so with the engine idle the gate
// lets every action through and the tutorial has no visible effect.
namespace tessaglobe::app {

// ---- Engine ----

struct TutorialStep {
    std::vector<TimedDemoAction> actions;
};

struct TutorialDefinition {
    std::vector<TutorialStep> steps;
};

// A copy of the board the tutorial may restore when it ends.
struct WorldStateSnapshot {
    WorldState world;
};

namespace tutorial_phase {
struct Idle {};
// The step's demo action at `action_index` is due at `deadline`.
struct PlayingDemo {
    std::size_t action_index = 0;
    Instant deadline;
};
// The demo has reached `action_index`; the player must now perform `expected`.
struct WaitingForAction {
    std::size_t action_index = 0;
    PlayerActionCode expected = PlayerActionCode::PlayWord;
};
struct StepComplete {};
}  // namespace tutorial_phase

using TutorialPhase = std::variant<tutorial_phase::Idle, tutorial_phase::PlayingDemo,
                                   tutorial_phase::WaitingForAction, tutorial_phase::StepComplete>;

struct TutorialEngine {
    std::optional<TutorialDefinition> definition;
    std::size_t step_index = 0;
    TutorialPhase phase = tutorial_phase::Idle{};
    std::optional<WorldStateSnapshot> snapshot;
    Instant created = std::chrono::steady_clock::now();

    // Whether `code` was the awaited action. On a match the demo moves on to the step's next
    // action (due after its delay) or the step completes; otherwise nothing changes.
    bool player_acted(PlayerActionCode code, Instant now = std::chrono::steady_clock::now());
};

using SharedTutorialEngine = zelkor::base::SharedCell<TutorialEngine>;

enum class GateDecision { Run, Refuse };

// Asked by a button before it acts; changes nothing. With no tutorial loaded: Run. With one
// loaded: Run only while the engine waits for exactly this action; otherwise Refuse, and the
// button does nothing at all.
GateDecision pass_tutorial_gate(const SharedTutorialEngine& engine, PlayerActionCode code);

// Told by a button after its action succeeded (a play that scored, a tile action the history
// kept), never before: an action refused for want of coins or by a locked tile must not move
// the tutorial on as if the player had done it. With no tutorial loaded the engine is not told.
void report_player_action(const SharedTutorialEngine& engine, PlayerActionCode code,
                          Instant now = std::chrono::steady_clock::now());

// ---- Sidebar ----

// What the sidebar reports to the game.
enum class TutorialEvent : std::uint8_t { NextPressed, Closed };

// The width and visibility of a panel that folds to a strip.
struct CollapsiblePanelAnimator {
    zelkor::reactive::RwSignal<float> width;
    zelkor::reactive::RwSignal<bool> visible;
    float expanded_width = 280.0f;
    float collapsed_width = 32.0f;
    float transition_seconds = 0.15f;
};

struct TutorialSidebarController {
    std::shared_ptr<SharedTutorialEngine> engine;
    zelkor::reactive::RwSignal<float> width;
    zelkor::reactive::RwSignal<bool> visible;
    zelkor::reactive::RwSignal<std::string> title;
    zelkor::reactive::RwSignal<std::string> body;
    zelkor::reactive::RwSignal<std::string> step_text;
    zelkor::reactive::RwSignal<bool> first_flag;
    zelkor::reactive::RwSignal<bool> second_flag;
    zelkor::reactive::RwSignal<std::string> button_label;
    std::shared_ptr<zelkor::base::SharedCell<std::optional<TutorialEvent>>> pending_event;
    CollapsiblePanelAnimator animator;

    static TutorialSidebarController make(std::shared_ptr<SharedTutorialEngine> engine);
};

// ---- Progress file ----

enum class TutorialId : std::uint8_t {
    GettingStarted,
    BasicSelection,
    PlayingAWord,
    Actions,
    CameraControls,
    ScoringBasics,
    LockDownRules,
    TokenSystem,
    AdvancedSelection,
};

std::string_view tutorial_id_name(TutorialId id);
// Surrounding white space is ignored; the name must match exactly, case included.
std::optional<TutorialId> parse_tutorial_id(std::string_view text);

// The first line of a progress file this version writes. A file without it is read as one id
// per line; a file whose first line names another version is not ours to read.
inline constexpr std::string_view PROGRESS_FILE_HEADER = "# lexorb tutorial progress 1";

// The largest progress file read. Every tutorial named once, with the header, is a few hundred
// bytes; anything near this size is not ours, and reading it whole would delay start-up.
inline constexpr std::uintmax_t MAX_PROGRESS_FILE_BYTES = 64 * 1024;

struct TutorialProgress {
    std::set<TutorialId> completed;

    // HOME/.lexorb/tutorial_progress.txt; "." stands for HOME when it is unset or not UTF-8.
    static std::filesystem::path file_path();
    // Reads the progress file. A missing file is simply empty; one that cannot be read, is not
    // text, is larger than MAX_PROGRESS_FILE_BYTES or was written by another version is reported
    // in one warning and read as empty (and left as it is). Lines naming no tutorial are skipped;
    // duplicates collapse.
    static TutorialProgress load();
    static TutorialProgress load_from(const std::filesystem::path& path);

    // Writes the header and one name per line, replacing the file atomically; makes the folder.
    std::error_code save_to(const std::filesystem::path& path) const;
};

}  // namespace tessaglobe::app
