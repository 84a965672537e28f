/*
 * Drives a capture run one frame at a time. tick takes the next queued id once the runner is idle,
 * start_lesson opens a recording folder and starts the runner, and collect_outcome takes the
 * runner's result. On success it writes the animation and commits the folder; otherwise it
 * discards the recording. recording_ is the state these steps share, and it holds one lesson at a
 * time. When the queue is empty, end_run regenerates the markdown, logs the totals and returns the
 * exit status, and after that tick returns an empty CaptureTick.
 */
#include "game/tessaglobe_app/tutorial/capture.h"

#include <fmt/format.h>

#include <utility>

#include "game/tessaglobe_app/tutorial/animation.h"
#include "game/tessaglobe_app/tutorial/lesson_folder.h"
#include "game/tessaglobe_app/tutorial/markdown.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"

namespace tessaglobe::app {

void TutorialCaptureRun::set_queue(std::vector<std::string> ids,
                                   std::filesystem::path output_root) {
    // Any ids still queued from an earlier set_queue are replaced, not appended to.
    queue_.assign(std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    output_root_ = std::move(output_root);
    capture_mode_ = true;
    ended_ = false;
    // An existing hold is kept, so calling set_queue again does not release and retake the
    // player's input.
    if (!input_hold_) input_hold_ = std::make_unique<zelkor::canvas::PlayerInputHold>();
}

CaptureTick TutorialCaptureRun::tick(const core::Tessaglobe& board, Instant now) {
    CaptureTick out;
    if (ended_) return out;
    // The run's clock starts on its first tick, not at set_queue, so the logged total covers only
    // the frames the run actually ticked.
    if (capture_mode_ && !started_at_) {
        started_at_ = now;
        // A run killed part way left its recording (and perhaps a half-written screenshot)
        // beside the lessons; whatever this run records, it starts from a clean root.
        for (const auto& script : all_scripts())
            clear_interrupted_recording(output_root_, script.id);
    }

    // A new id is taken only when none is pending and the runner is idle. If the queue is empty at
    // that point, the whole run ends on this frame.
    if (capture_mode_ && !current_ && runner_.is_idle()) {
        if (queue_.empty()) {
            out.exit_status = end_run(now);
            return out;
        }
        current_ = std::move(queue_.front());
        queue_.pop_front();
    }

    // std::exchange empties current_ before the start is attempted, so an unknown id or a folder
    // error is recorded once and the next tick moves on to the following id.
    if (current_) start_lesson(*std::exchange(current_, std::nullopt), board, now, out);

    // The runner is advanced on the same frame a lesson starts, so its first actions follow the
    // ones start returned.
    if (!runner_.is_idle()) {
        auto more = runner_.tick(now);
        out.actions.insert(out.actions.end(), std::make_move_iterator(more.begin()),
                           std::make_move_iterator(more.end()));
        zelkor::base::request_global_repaint();
    }
    // The outcome is checked every frame, so a finished lesson is committed on the frame the
    // runner reports it.
    collect_outcome();
    return out;
}

void TutorialCaptureRun::start_lesson(const std::string& id, const core::Tessaglobe& board,
                                      Instant now, CaptureTick& out) {
    auto script = script_by_id(id);
    if (!script) {
        zelkor::log::warn("No tutorial has the id '{}'; skipping it", id);
        statistics_.failures.push_back(fmt::format("{}: no such tutorial", id));
        return;
    }
    // lesson_folder is the final destination. Frames go to `folder`, which commit_lesson_recording
    // later swaps in.
    const std::filesystem::path lesson_folder = output_root_ / script->id;
    auto folder = begin_lesson_recording(output_root_, script->id);
    if (!folder) {
        // Without its folder no frame of the lesson could be written, and the run would only
        // wait for it to time out.
        zelkor::log::error("Failed to create capture folder {}: {}", lesson_folder.string(),
                           folder.error().message());
        statistics_.failures.push_back(
            fmt::format("{}: {}: {}", id, lesson_folder.string(), folder.error().message()));
        return;
    }
    recording_ = Recording{script->id, *folder, lesson_folder};
    out.lesson_started = true;
    out.actions = runner_.start(std::move(*script), board, *folder, now);
    zelkor::base::request_global_repaint();
}

void TutorialCaptureRun::frame_failed(std::string_view path, std::string_view error) {
    runner_.frame_failed(path, error);
    collect_outcome();
}

void TutorialCaptureRun::collect_outcome() {
    auto outcome = runner_.take_outcome();
    if (!outcome) return;
    // Clearing recording_ makes each outcome commit or discard only once. A lesson the runner
    // reports as ok still fails if writing the animation or the swap fails. For example, a GIF
    // error gives one error line, the new folder is discarded, and failures gets "id:
    // tutorial.gif: …".
    if (auto recording = std::exchange(recording_, std::nullopt)) {
        if (outcome->ok()) outcome->errors = complete_recording(*recording);
        if (!outcome->ok()) discard_lesson_recording(recording->folder);
    }
    // Frames and waiting time are counted for failed lessons as well as recorded ones.
    statistics_.frames += outcome->frames;
    statistics_.frame_wait += outcome->frame_wait;
    if (outcome->ok()) {
        ++statistics_.lessons_recorded;
        return;
    }
    for (auto& error : outcome->errors) {
        statistics_.failures.push_back(fmt::format("{}: {}", outcome->id, error));
    }
}

std::vector<std::string> TutorialCaptureRun::complete_recording(const Recording& recording) {
    const auto started = std::chrono::steady_clock::now();
    // The animation is written into the recording folder before the swap, so the lesson folder
    // never appears without it. With no frames, any earlier GIF there is removed and the summary
    // reports 0 frames, so nothing is logged.
    const auto gif = write_tutorial_gif(recording.folder, runner_.frames());
    if (!gif) {
        zelkor::log::error("Failed to write tutorial animation: {}", gif.error());
        return {fmt::format("{}: {}", TUTORIAL_GIF_NAME, gif.error())};
    }
    if (gif->frames > 0) {
        zelkor::log::info(
            "Tutorial animation written: {} ({} frames, {}x{}, {} bytes, {:.2f}s)",
            (recording.lesson_folder / TUTORIAL_GIF_NAME).string(), gif->frames, gif->width,
            gif->height, gif->bytes,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    // A non-empty error_code means the recording was not put in place.
    if (const auto ec = commit_lesson_recording(recording.folder, recording.lesson_folder)) {
        zelkor::log::error("Failed to put the recording of {} in place: {}",
                           recording.lesson_folder.string(), ec.message());
        return {fmt::format("{}: {}", recording.lesson_folder.string(), ec.message())};
    }
    zelkor::log::info("Tutorial recorded: {} ({} frames)", recording.lesson_folder.string(),
                      runner_.frames().size());
    return {};
}

// An example result, with lesson "a" being recorded and "b" and "c" queued: "lesson 'a' was not
// finished (… kept as it was); 2 not recorded: b, c". The pending id is listed before the queued
// ones.
std::optional<std::string> TutorialCaptureRun::unfinished_work() const {
    if (!recording()) return std::nullopt;
    std::vector<std::string> parts;
    if (recording_) {
        parts.push_back(fmt::format("lesson '{}' was not finished ({} kept as it was)",
                                    recording_->id, recording_->lesson_folder.string()));
    }
    std::vector<std::string> waiting;
    if (current_) waiting.push_back(*current_);
    waiting.insert(waiting.end(), queue_.begin(), queue_.end());
    if (!waiting.empty()) {
        parts.push_back(
            fmt::format("{} not recorded: {}", waiting.size(), fmt::join(waiting, ", ")));
    }
    // With no lesson under way and none waiting, the only step left before end_run would have
    // finished is the markdown.
    if (parts.empty()) parts.push_back("the tutorial markdown was not regenerated");
    return fmt::format("{}", fmt::join(parts, "; "));
}

void TutorialCaptureRun::discard_unfinished_recording() {
    // The exchange makes a second call do nothing.
    if (auto recording = std::exchange(recording_, std::nullopt)) {
        discard_lesson_recording(recording->folder);
    }
}

int TutorialCaptureRun::end_run(Instant now) {
    ended_ = true;
    // Releasing the hold before the markdown is written gives input back to the player as the run
    // ends.
    input_hold_.reset();
    const auto report = regenerate_all_markdown(output_root_);
    zelkor::log::info("Regenerated Markdown for {} tutorials.", report.regenerated);
    if (!report.all_written) {
        statistics_.failures.push_back("the tutorial markdown could not all be written");
    }
    // value_or(now) makes the total zero if no start time was ever set.
    const auto total = now - started_at_.value_or(now);
    const auto as_seconds = [](std::chrono::steady_clock::duration d) {
        return std::chrono::duration<double>(d).count();
    };
    zelkor::log::info(
        "Recorded {} tutorials ({} frames) in {:.2f}s, {:.2f}s of it waiting for frames",
        statistics_.lessons_recorded, statistics_.frames, as_seconds(total),
        as_seconds(statistics_.frame_wait));
    if (!statistics_.failures.empty()) {
        zelkor::log::error("Auto-capture failed: {}", fmt::join(statistics_.failures, "; "));
    }
    zelkor::log::info("Auto-capture complete. Exiting.");
    // Any single failure, whether a lesson, a file or the markdown, makes the status 1.
    return statistics_.failures.empty() ? 0 : 1;
}

}  // namespace tessaglobe::app
