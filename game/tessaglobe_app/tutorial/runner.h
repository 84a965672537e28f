#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/tutorial/demo_chains.h"
#include "game/tessaglobe_app/tutorial/scripts.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "game/tessaglobe_pedagogy/manifest.h"

// Records one tutorial lesson on the live game. The runner never touches the game: it plays
// the lesson's beats by handing the game a stream of actions, asks for a screenshot of every
// frame the lesson captures, learns that a frame exists only from its file appearing on a later
// tick, and when the lesson ends writes "manifest.json", "tutorial.md" and the shared
// "index.md". Time is wall-clock: deadlines are instants compared on each tick, so a lesson
// runs at the speed of the frame loop and of the real screenshot pipeline.
namespace tessaglobe::app {

// ---- Actions for the game ----

// What the runner asks the game to do, in the kinds' fixed numbering (SetLetter 0 to
// ShowComplete 15). The game performs 0 to 13 on its records; the frame tick itself performs
// the screenshot and the completion message.
namespace pedagogy_action {
struct SetLetter {
    std::size_t cell = 0;
    char letter = 'A';
    friend bool operator==(const SetLetter&, const SetLetter&) = default;
};
// Appends the cell unless it is already selected.
struct AddToSelection {
    std::size_t cell = 0;
    friend bool operator==(const AddToSelection&, const AddToSelection&) = default;
};
struct SetSelection {
    std::vector<std::size_t> cells;
    friend bool operator==(const SetSelection&, const SetSelection&) = default;
};
struct ClearSelection {
    friend bool operator==(const ClearSelection&, const ClearSelection&) = default;
};
struct WordAction {
    WordActionKind kind = WordActionKind::SwapEnds;
    friend bool operator==(const WordAction&, const WordAction&) = default;
};
struct CameraHome {
    friend bool operator==(const CameraHome&, const CameraHome&) = default;
};
struct CameraRotate180 {
    friend bool operator==(const CameraRotate180&, const CameraRotate180&) = default;
};
struct CameraOrbit {
    float azimuth = 0.0f;    // radians
    float elevation = 0.0f;  // radians
    float duration = 0.0f;   // seconds
    std::optional<float> distance;
    friend bool operator==(const CameraOrbit&, const CameraOrbit&) = default;
};
struct PlayWord {
    friend bool operator==(const PlayWord&, const PlayWord&) = default;
};
struct MarkTriplePlay {
    std::size_t cell = 0;
    friend bool operator==(const MarkTriplePlay&, const MarkTriplePlay&) = default;
};
struct MarkDoublePlay {
    std::size_t cell = 0;
    friend bool operator==(const MarkDoublePlay&, const MarkDoublePlay&) = default;
};
struct RefreshUi {
    friend bool operator==(const RefreshUi&, const RefreshUi&) = default;
};
// Never emitted by the runner; the game's own rebuild of meshes and letters.
struct RebuildBoard {
    friend bool operator==(const RebuildBoard&, const RebuildBoard&) = default;
};
struct ResetWorld {
    friend bool operator==(const ResetWorld&, const ResetWorld&) = default;
};
// Save a screenshot of the window to `path` at the next stable frame.
struct CaptureScreenshot {
    std::string path;
    friend bool operator==(const CaptureScreenshot&, const CaptureScreenshot&) = default;
};
struct ShowComplete {
    friend bool operator==(const ShowComplete&, const ShowComplete&) = default;
};
}  // namespace pedagogy_action

using PedagogyAction = std::variant<
    pedagogy_action::SetLetter, pedagogy_action::AddToSelection, pedagogy_action::SetSelection,
    pedagogy_action::ClearSelection, pedagogy_action::WordAction, pedagogy_action::CameraHome,
    pedagogy_action::CameraRotate180, pedagogy_action::CameraOrbit, pedagogy_action::PlayWord,
    pedagogy_action::MarkTriplePlay, pedagogy_action::MarkDoublePlay, pedagogy_action::RefreshUi,
    pedagogy_action::RebuildBoard, pedagogy_action::ResetWorld, pedagogy_action::CaptureScreenshot,
    pedagogy_action::ShowComplete>;

// ---- Runner states ----

// Every state of a beat carries the beat's index; `action` indexes the beat's actions.
namespace runner_state {
struct Idle {};
struct WaitingAction {
    std::size_t beat = 0;
    std::size_t action = 0;
    Instant deadline;
};
// A SelectPath or SelectCells drag adding one cell per step.
struct SelectDrag {
    std::size_t beat = 0;
    std::size_t action = 0;
    std::vector<std::size_t> cells;
    std::size_t next_step = 0;
    float step_seconds = 0.0f;
    Instant last_step;
};
// A PrependPath drag rebuilding the selection one cell per step.
struct PrependDrag {
    std::size_t beat = 0;
    std::size_t action = 0;
    std::vector<std::size_t> cells;
    std::vector<std::size_t> selection_before;
    std::size_t next_step = 0;
    float step_seconds = 0.0f;
    Instant last_step;
};
struct CameraWait {
    std::size_t beat = 0;
    std::size_t action = 0;
    Instant deadline;
};
struct ActionsDone {
    std::size_t beat = 0;
};
struct NoActions {
    std::size_t beat = 0;
};
struct AfterPlay {
    std::size_t beat = 0;
};
// Waiting for the file of the beat's closing frame.
struct WaitingForCapture {
    std::size_t beat = 0;
};
// Waiting for a mid-drag frame file; a prepend drag keeps the selection it started from.
struct DragCaptureWait {
    std::size_t beat = 0;
    std::size_t action = 0;
    std::vector<std::size_t> cells;
    std::optional<std::vector<std::size_t>> selection_before;
    std::size_t next_step = 0;
    float step_seconds = 0.0f;
};
// All beats done; the outputs are written on the next tick.
struct Finished {};
}  // namespace runner_state

using RunnerState =
    std::variant<runner_state::Idle, runner_state::WaitingAction, runner_state::SelectDrag,
                 runner_state::PrependDrag, runner_state::CameraWait, runner_state::ActionsDone,
                 runner_state::NoActions, runner_state::AfterPlay, runner_state::WaitingForCapture,
                 runner_state::DragCaptureWait, runner_state::Finished>;

// How a lesson ended, handed out once after the runner went back to idle.
struct LessonOutcome {
    std::string id;
    // Empty when the lesson was recorded and every output written; otherwise what went wrong.
    std::vector<std::string> errors;
    std::size_t frames = 0;
    // Time spent between asking for a frame and seeing its file.
    std::chrono::steady_clock::duration frame_wait{};

    bool ok() const { return errors.empty(); }
};

// The file name of frame `n`: "frame_000.png", ..., "frame_1000.png".
std::string frame_file_name(std::uint64_t n);

// Whether a file name is one the runner gives frames: the files a new recording replaces.
bool is_frame_file_name(std::string_view name);

class PedagogyRunner {
public:
    // A frame whose file has not appeared this long after it was asked for abandons the
    // lesson: the run must not wait forever for a screenshot that is never taken. (One whose
    // write failed is reported through `frame_failed` and ends the lesson at once.)
    // A frame is taken within a frame or two of the request; the margin is for a software
    // renderer on a machine busy enough to draw one frame in several seconds.
    static constexpr std::chrono::seconds DEFAULT_FRAME_TIMEOUT{60};

    // Starts `script` on `board`, writing into `output_dir` (made by the caller; its parent is
    // the output root). Returns the actions the game performs at once. May be called in any
    // state: everything of an earlier lesson is replaced.
    std::vector<PedagogyAction> start(PedagogyScript script, const core::Tessaglobe& board,
                                      std::filesystem::path output_dir,
                                      Instant now = std::chrono::steady_clock::now());

    // Once per rendered frame: this frame's actions (often none). At most one state
    // transition per call.
    std::vector<PedagogyAction> tick(Instant now = std::chrono::steady_clock::now());

    bool is_idle() const { return std::holds_alternative<runner_state::Idle>(state_); }
    const RunnerState& state() const { return state_; }
    const std::vector<pedagogy::ManifestFrame>& frames() const { return frames_; }
    std::uint64_t frame_counter() const { return frame_counter_; }
    const std::vector<std::size_t>& selection() const { return selection_; }
    const DemoChains& chains() const { return chains_; }
    const std::filesystem::path& output_dir() const { return output_dir_; }

    void set_frame_timeout(std::chrono::steady_clock::duration timeout) {
        frame_timeout_ = timeout;
    }

    // The outcome of the lesson that last went back to idle, once.
    std::optional<LessonOutcome> take_outcome();

    // The screenshot of `path` could not be written. When it is the frame being waited for,
    // the lesson is abandoned at once with `error` as the cause; otherwise nothing changes.
    void frame_failed(std::string_view path, std::string_view error);

private:
    void start_beat(std::size_t beat, Instant now);
    void advance_to_next_beat_action(std::size_t beat, std::size_t action, Instant now);
    void after_beat(std::size_t beat, Instant now);
    // A beat whose actions are over: its closing frame when it captures, else the next beat.
    void close_beat(std::size_t beat, Instant now, std::vector<PedagogyAction>& out);
    void execute_beat_action(std::size_t beat, std::size_t action, Instant now,
                             std::vector<PedagogyAction>& out);
    void drag_step(std::size_t beat, std::size_t action, std::vector<std::size_t> cells,
                   std::optional<std::vector<std::size_t>> selection_before, std::size_t next_step,
                   float step_seconds, Instant now, std::vector<PedagogyAction>& out);
    PedagogyAction capture_frame(std::string narration, std::optional<std::string> annotation,
                                 std::uint32_t hold_ms, Instant now);
    // Whether the last requested frame's file exists; a time-out abandons the lesson.
    enum class FrameWait { Written, Pending, TimedOut };
    FrameWait check_last_frame(Instant now);
    void write_manifest();
    void finish(std::vector<std::string> errors);

    std::filesystem::path output_dir_;
    // The demo chains and their neighbour map, laid across the board when a lesson starts.
    DemoChains chains_;
    std::vector<pedagogy::ManifestFrame> frames_;
    std::uint64_t frame_counter_ = 0;
    std::vector<std::size_t> selection_;
    std::optional<PedagogyScript> script_;
    RunnerState state_ = runner_state::Idle{};

    std::chrono::steady_clock::duration frame_timeout_ = DEFAULT_FRAME_TIMEOUT;
    Instant frame_requested_at_;
    // The path of the frame asked for last, as handed to the game.
    std::string requested_frame_path_;
    std::chrono::steady_clock::duration frame_wait_{};
    std::vector<std::string> errors_;
    std::optional<LessonOutcome> outcome_;
};

}  // namespace tessaglobe::app
