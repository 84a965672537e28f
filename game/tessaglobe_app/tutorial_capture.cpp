/*
 * Drives a queue of tutorial ids through `runner_` one lesson at a time, one step per `tick`. Each
 * tick takes the next id once the runner is idle, starts that script into its own folder under the
 * output root, advances the runner, and adds any finished outcome to `statistics_`. When the queue
 * is empty and the runner idle, `end_run` regenerates the Markdown, logs the totals and hands back
 * the exit status. After that, every tick returns an empty result.
 */
#include "game/tessaglobe_app/tutorial_capture.h"

#include <fmt/format.h>

#include <utility>

#include "game/tessaglobe_app/pedagogy.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"

namespace tessaglobe::app {

// Replaces any pending ids and re-arms a run that had ended; `started_at_` and `statistics_` are
// kept as they were.
void TutorialCaptureRun::set_queue(std::vector<std::string> ids,
                                   std::filesystem::path output_root) {
    queue_.assign(std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    output_root_ = std::move(output_root);
    capture_mode_ = true;
    ended_ = false;
}

CaptureTick TutorialCaptureRun::tick(const core::Tessaglobe& board, Instant now) {
    CaptureTick out;
    if (ended_) return out;
    // The clock starts at the first tick in capture mode, not when `set_queue` is called.
    if (capture_mode_ && !started_at_) started_at_ = now;

    // A new id is taken only when no lesson is pending and the runner is idle, so lessons never
    // overlap.
    if (capture_mode_ && !current_ && runner_.is_idle()) {
        if (queue_.empty()) {
            out.exit_status = end_run(now);
            return out;
        }
        current_ = std::move(queue_.front());
        queue_.pop_front();
    }

    if (current_) {
        // Clearing `current_` before the lookup means an unknown id or a folder error records one
        // failure, and a later tick moves on to the next id.
        const std::string id = *std::exchange(current_, std::nullopt);
        auto script = script_by_id(id);
        if (!script) {
            zelkor::log::warn("No tutorial has the id '{}'; skipping it", id);
            statistics_.failures.push_back(fmt::format("{}: no such tutorial", id));
        } else {
            const std::filesystem::path folder = output_root_ / script->id;
            if (const auto ec = prepare_lesson_folder(folder)) {
                // Without its folder no frame of the lesson could be written, and the run
                // would only wait for it to time out.
                zelkor::log::error("Failed to create capture folder {}: {}", folder.string(),
                                   ec.message());
                statistics_.failures.push_back(
                    fmt::format("{}: {}: {}", id, folder.string(), ec.message()));
            } else {
                // The start actions come first in `out.actions`; this tick's runner actions are
                // appended after them.
                out.actions = runner_.start(std::move(*script), board, folder, now);
                zelkor::base::request_global_repaint();
            }
        }
    }

    if (!runner_.is_idle()) {
        auto more = runner_.tick(now);
        out.actions.insert(out.actions.end(), std::make_move_iterator(more.begin()),
                           std::make_move_iterator(more.end()));
        zelkor::base::request_global_repaint();
    }
    // Called on every tick, so an outcome is counted on the tick the runner hands it over.
    collect_outcome();
    return out;
}

void TutorialCaptureRun::collect_outcome() {
    auto outcome = runner_.take_outcome();
    if (!outcome) return;
    // Frames and frame wait are added for failed lessons as well as for recorded ones.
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

int TutorialCaptureRun::end_run(Instant now) {
    ended_ = true;
    const auto report = regenerate_all_markdown(output_root_);
    zelkor::log::info("Regenerated Markdown for {} tutorials.", report.regenerated);
    if (!report.all_written) {
        statistics_.failures.push_back("the tutorial markdown could not all be written");
    }
    // If the run never started, `value_or(now)` makes the total zero.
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
    // Unknown ids, folder errors, lesson errors and unwritten Markdown all make the status 1.
    return statistics_.failures.empty() ? 0 : 1;
}

}  // namespace tessaglobe::app
