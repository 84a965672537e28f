#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/tutorial/runner.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_canvas/view_tree/input_hold.h"

// A capture run: the lessons queued at start-up recorded one after another by the frame tick,
// the markdown of every lesson rewritten when the queue is done, and then the end of the
// process. Lessons never overlap: the next one starts on a frame where the runner is idle.
// Each lesson is recorded into a folder of its own beside the lesson's and swapped in whole
// with its animation once everything is written (lesson_folder.h); a lesson that fails leaves
// the earlier recording as it was.
namespace tessaglobe::app {

// What one frame of the run asks of the game.
struct CaptureTick {
    // To perform in order: kinds 0 to 13 on the game's records, the screenshot and the
    // completion message by the frame tick itself.
    std::vector<PedagogyAction> actions;
    // Set once the run is over: the process ends with this status (0 when every lesson was
    // recorded and every file written, 1 otherwise).
    std::optional<int> exit_status;
    // A lesson starts on this frame: the messages the one before it left on screen (its
    // completion, its plays) are cleared first, so that its frames show nothing of another.
    bool lesson_started = false;
};

struct CaptureStatistics {
    std::size_t lessons_recorded = 0;
    std::size_t frames = 0;
    std::chrono::steady_clock::duration frame_wait{};
    // What went wrong, one line per failed lesson or file.
    std::vector<std::string> failures;
};

class TutorialCaptureRun {
public:
    // Replaces the queue and turns capture mode on; lesson folders go under `output_root`.
    void set_queue(std::vector<std::string> ids, std::filesystem::path output_root);

    bool capture_mode() const { return capture_mode_; }
    const std::deque<std::string>& queue() const { return queue_; }
    const std::filesystem::path& output_root() const { return output_root_; }
    PedagogyRunner& runner() { return runner_; }
    const CaptureStatistics& statistics() const { return statistics_; }

    // One frame: start the next queued lesson when the runner is idle, then advance the
    // running one. Outside capture mode only a runner started otherwise is advanced.
    CaptureTick tick(const core::Tessaglobe& board, Instant now = std::chrono::steady_clock::now());

    // A screenshot could not be written: the lesson waiting for it ends at once, as failed.
    void frame_failed(std::string_view path, std::string_view error);

    // Whether a recording is under way: from the start of a capture run to its end. The
    // player's input is held meanwhile, so that nothing but the lessons moves the board.
    bool recording() const { return capture_mode_ && !ended_; }

    // What a capture run that ends before its queue is done leaves undone, for the line that
    // says so: the lesson under way (thrown away) and the lessons not started. None when no run
    // is under way.
    std::optional<std::string> unfinished_work() const;

    // Throws away the recording of the lesson that the end of the process cut short, so that
    // no half-recorded folder stays beside the lessons; the lesson's own folder is untouched.
    void discard_unfinished_recording();

private:
    // A lesson under way: recorded into `folder`, swapped in for `lesson_folder` when done.
    struct Recording {
        std::string id;
        std::filesystem::path folder;
        std::filesystem::path lesson_folder;
    };

    void start_lesson(const std::string& id, const core::Tessaglobe& board, Instant now,
                      CaptureTick& out);
    void collect_outcome();
    // The finished recording's animation, then the swap; errors for the outcome.
    std::vector<std::string> complete_recording(const Recording& recording);
    int end_run(Instant now);

    bool capture_mode_ = false;
    std::deque<std::string> queue_;
    // Taken from the queue and not yet started.
    std::optional<std::string> current_;
    PedagogyRunner runner_;
    std::optional<Recording> recording_;
    // From set_queue to the end of the run.
    std::unique_ptr<zelkor::canvas::PlayerInputHold> input_hold_;
    std::filesystem::path output_root_;
    std::optional<Instant> started_at_;
    CaptureStatistics statistics_;
    bool ended_ = false;
};

}  // namespace tessaglobe::app
