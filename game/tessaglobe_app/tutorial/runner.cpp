/*
 * Plays one tutorial lesson as a state machine over the script's beats. It turns each beat's demo
 * actions into game actions and screenshot requests, and the frame loop polls it through tick.
 * start clears every per-lesson field, emits the board setup and enters the first beat. Each tick
 * dispatches on a copy of state_: actions wait on deadlines, drags go one cell per step, and a
 * finished beat either captures a frame and waits for its file or moves on. selection_ mirrors the
 * selection the emitted actions build, so trims and prepends can send whole selections. After the
 * last beat the outputs are written, and finish stores the outcome for take_outcome and returns to
 * Idle.
 */
#include "game/tessaglobe_app/tutorial/runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "game/tessaglobe_app/rules/atomic_file.h"
#include "game/tessaglobe_app/tutorial/markdown.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
namespace pa = pedagogy_action;
namespace rs = runner_state;
using Clock = std::chrono::steady_clock;

// Merges several lambdas into one visitor, so std::visit picks the lambda whose parameter matches
// the active alternative.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Stamped into every manifest this runner writes.
constexpr std::string_view MANIFEST_VERSION = "0.1.5";
constexpr std::string_view MANIFEST_LOCALE = "en";

// Seconds as the scripts give them (32-bit floats), widened before the conversion so that
// 1.2 becomes 1.200000048 s rather than a value rounded in float nanoseconds.
Clock::duration seconds(float s) {
    // The conversion to clock ticks truncates toward zero rather than rounding.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(s)));
}

// Elapsed time as a 32-bit float number of seconds, as step times are compared.
float elapsed_seconds(Instant since, Instant now) {
    // Whole seconds and the remainder are converted to float separately, which keeps each
    // conversion small: 2,500,000,000 ns gives whole 2 and frac 500,000,000, so the result is 2.0f
    // + 0.5f = 2.5f.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    const auto whole = ns / 1'000'000'000;
    const auto frac = ns % 1'000'000'000;
    return static_cast<float>(whole) + static_cast<float>(frac) / 1'000'000'000.0f;
}

}  // namespace

// The number is zero-padded to at least three digits and grows beyond that: 7 gives
// "frame_007.png" and 1234 gives "frame_1234.png".
std::string frame_file_name(std::uint64_t n) {
    return fmt::format("frame_{:03}.png", n);
}

// Accepts "frame_", then three or more ASCII digits, then exactly ".png". So "frame_007.png" and
// "frame_1234.png" pass, while "frame_07.png" and "frame_007.png.bak" fail; every name
// frame_file_name produces passes.
bool is_frame_file_name(std::string_view name) {
    constexpr std::string_view prefix = "frame_";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits < 3) return false;
    name.remove_prefix(digits);
    return name == ".png";
}

// ---- Start ----

std::vector<PedagogyAction> PedagogyRunner::start(PedagogyScript script,
                                                  const core::Tessaglobe& board,
                                                  fs::path output_dir, Instant now) {
    // Every per-lesson field is reset before anything is emitted, so a lesson started over another
    // one shares no frames, selection, errors or wait time with it; an outcome not yet taken is
    // dropped.
    chains_ = DemoChains::build(board);
    output_dir_ = std::move(output_dir);
    frames_.clear();
    frame_counter_ = 0;
    selection_.clear();
    errors_.clear();
    frame_wait_ = {};
    outcome_.reset();

    std::vector<PedagogyAction> out;
    // ResetWorld is sent only when the script lays its own chain letters, so those letters land on
    // a fresh world; otherwise the board is used as it stands.
    if (script.chain_letters) {
        out.emplace_back(pa::ResetWorld{});
    }
    // The game's selection is always cleared, which matches selection_ having just been emptied.
    out.emplace_back(pa::ClearSelection{});
    // The opening orbit runs for a fixed 0.5 s with no distance, and nothing waits for it to end.
    if (script.start_orbit) {
        out.emplace_back(
            pa::CameraOrbit{script.start_orbit->first, script.start_orbit->second, 0.5f, {}});
    }
    if (script.chain_letters) {
        for (const auto& l : *script.chain_letters) {
            // A position that resolves to no cell is skipped without an error.
            if (auto cell = chains_.resolve_position(l.position)) {
                out.emplace_back(pa::SetLetter{*cell, l.letter});
            }
        }
    }
    if (!chains_.neighbor_map.empty()) {
        for (const auto& l : script.neighbor_letters) {
            const auto it = chains_.neighbor_map.find(l.position);
            // A position missing from the neighbour map, or a neighbour index past that position's
            // list, is skipped.
            if (it == chains_.neighbor_map.end() || l.neighbor >= it->second.size()) continue;
            out.emplace_back(pa::SetLetter{it->second[l.neighbor], l.letter});
        }
    }
    if (script.initial_selection) {
        // Each cell is both sent to the game and recorded in selection_, in the same order, so
        // later trims and prepends start from what the game shows.
        for (std::size_t cell : chains_.resolve_positions(*script.initial_selection)) {
            out.emplace_back(pa::AddToSelection{cell});
            selection_.push_back(cell);
        }
    }
    out.emplace_back(pa::RefreshUi{});

    // script_ must be set before start_beat, which reads its beats. A script without beats goes
    // straight to Finished, so the next tick still writes outputs with no frames.
    script_ = std::move(script);
    if (!script_->beats.empty()) {
        start_beat(0, now);
    } else {
        state_ = rs::Finished{};
    }
    return out;
}

void PedagogyRunner::start_beat(std::size_t beat, Instant now) {
    const auto& actions = script_->beats[beat].actions;
    if (actions.empty()) {
        state_ = rs::NoActions{beat};
    } else {
        // The first action's delay counts from the beat's start; a beat without actions is closed
        // on the next tick through NoActions.
        state_ = rs::WaitingAction{beat, 0, now + seconds(actions[0].delay)};
    }
}

void PedagogyRunner::advance_to_next_beat_action(std::size_t beat, std::size_t action,
                                                 Instant now) {
    const auto& actions = script_->beats[beat].actions;
    if (action + 1 < actions.size()) {
        // Each delay counts from the moment the previous action finished. For example, delays 0.5
        // and 1.0 with an instant first action put the second action about 1.5 s after the beat
        // started.
        state_ = rs::WaitingAction{beat, action + 1, now + seconds(actions[action + 1].delay)};
    } else {
        state_ = rs::ActionsDone{beat};
    }
}

// The next beat, or the end of the lesson.
void PedagogyRunner::after_beat(std::size_t beat, Instant now) {
    if (beat + 1 < script_->beats.size()) {
        start_beat(beat + 1, now);
    } else {
        state_ = rs::Finished{};
    }
}

// ---- Tick ----

std::vector<PedagogyAction> PedagogyRunner::tick(Instant now) {
    std::vector<PedagogyAction> out;
    // The handlers below replace `state_`, so they work on a copy of the state they started in.
    const RunnerState current = state_;
    std::visit(Overloaded{
                   [](const rs::Idle&) {},
                   [&](const rs::WaitingAction& s) {
                       // Polled per frame, so an action runs on the first tick at or after its
                       // deadline.
                       if (now < s.deadline) return;
                       // An action index past the end of the beat's list closes the beat instead
                       // of running anything.
                       if (s.action >= script_->beats[s.beat].actions.size()) {
                           state_ = rs::ActionsDone{s.beat};
                           return;
                       }
                       execute_beat_action(s.beat, s.action, now, out);
                   },
                   [&](const rs::SelectDrag& s) {
                       // Each step waits step_seconds after the previous one; once every cell is
                       // done, the drag ends and the next action begins.
                       if (elapsed_seconds(s.last_step, now) < s.step_seconds) return;
                       if (s.next_step >= s.cells.size()) {
                           advance_to_next_beat_action(s.beat, s.action, now);
                           return;
                       }
                       drag_step(s.beat, s.action, s.cells, std::nullopt, s.next_step,
                                 s.step_seconds, now, out);
                   },
                   [&](const rs::PrependDrag& s) {
                       if (elapsed_seconds(s.last_step, now) < s.step_seconds) return;
                       if (s.next_step >= s.cells.size()) {
                           advance_to_next_beat_action(s.beat, s.action, now);
                           return;
                       }
                       drag_step(s.beat, s.action, s.cells, s.selection_before, s.next_step,
                                 s.step_seconds, now, out);
                   },
                   [&](const rs::CameraWait& s) {
                       if (now >= s.deadline) advance_to_next_beat_action(s.beat, s.action, now);
                   },
                   [&](const rs::ActionsDone& s) { close_beat(s.beat, now, out); },
                   [&](const rs::NoActions& s) { close_beat(s.beat, now, out); },
                   [&](const rs::AfterPlay& s) { close_beat(s.beat, now, out); },
                   [&](const rs::WaitingForCapture& s) {
                       // Repaints are requested on every waiting tick, so the window keeps drawing
                       // frames while the screenshot is pending.
                       zelkor::base::request_global_repaint();
                       // A time-out has already finished the lesson and set Idle, so only Written
                       // moves on and Pending keeps waiting.
                       if (check_last_frame(now) == FrameWait::Written) after_beat(s.beat, now);
                   },
                   [&](const rs::DragCaptureWait& s) {
                       zelkor::base::request_global_repaint();
                       if (check_last_frame(now) != FrameWait::Written) return;
                       // The drag resumes with last_step set to now, so the step delay counts from
                       // the file appearing, not from the request. A prepend drag keeps its kind
                       // and the selection it started from.
                       if (s.next_step < s.cells.size()) {
                           if (s.selection_before) {
                               state_ = rs::PrependDrag{
                                   s.beat,      s.action,       s.cells, *s.selection_before,
                                   s.next_step, s.step_seconds, now};
                           } else {
                               state_ = rs::SelectDrag{s.beat,      s.action,       s.cells,
                                                       s.next_step, s.step_seconds, now};
                           }
                       } else {
                           advance_to_next_beat_action(s.beat, s.action, now);
                       }
                   },
                   [&](const rs::Finished&) {
                       // finish receives errors_, including any write errors just recorded.
                       // ShowComplete is emitted even when a write failed.
                       write_manifest();
                       finish(std::move(errors_));
                       out.emplace_back(pa::ShowComplete{});
                   },
               },
               current);
    return out;
}

void PedagogyRunner::close_beat(std::size_t beat, Instant now, std::vector<PedagogyAction>& out) {
    const auto& b = script_->beats[beat];
    if (b.capture) {
        // The closing frame always carries the beat's full narration, unlike the later frames of a
        // drag.
        out.push_back(capture_frame(b.narration, b.annotation, b.hold_ms, now));
        state_ = rs::WaitingForCapture{beat};
    } else {
        after_beat(beat, now);
    }
}

// ---- Demo actions ----

void PedagogyRunner::drag_step(std::size_t beat, std::size_t action, std::vector<std::size_t> cells,
                               std::optional<std::vector<std::size_t>> selection_before,
                               std::size_t next_step, float step_seconds, Instant now,
                               std::vector<PedagogyAction>& out) {
    // For example, with cells [a,b,c] and selection_before [x,y], step 1 covers rend()-2 to
    // rend(), which is b then a, giving [b,a,x,y]. Step 2 gives [c,b,a,x,y].
    if (selection_before) {
        // Cells 0 to s reversed, then what was selected before the drag: the first cell of the
        // drag lands next to the old first cell.
        std::vector<std::size_t> selection(
            cells.rend() - static_cast<std::ptrdiff_t>(next_step) - 1, cells.rend());
        selection.insert(selection.end(), selection_before->begin(), selection_before->end());
        selection_ = selection;
        out.emplace_back(pa::SetSelection{std::move(selection)});
    } else {
        // A select drag adds a single cell per step and mirrors it in selection_.
        out.emplace_back(pa::AddToSelection{cells[next_step]});
        selection_.push_back(cells[next_step]);
    }
    out.emplace_back(pa::RefreshUi{});
    const std::size_t following = next_step + 1;
    const auto& b = script_->beats[beat];
    // In a capturing beat, every drag step takes a frame and the next step waits in
    // DragCaptureWait for its file. `following` may equal the cell count, and that state then ends
    // the drag. Without capture, the next step is timed from now, and after the last cell the next
    // action starts at once.
    if (b.capture) {
        // The first step of a drag carries the beat's narration; the steps after it do not.
        std::string narration = next_step == 0 ? b.narration : std::string();
        out.push_back(capture_frame(std::move(narration), b.annotation, b.hold_ms, now));
        state_ = rs::DragCaptureWait{
            beat, action, std::move(cells), std::move(selection_before), following, step_seconds};
    } else if (following < cells.size()) {
        if (selection_before) {
            state_ = rs::PrependDrag{
                beat, action, std::move(cells), *selection_before, following, step_seconds, now};
        } else {
            state_ = rs::SelectDrag{beat, action, std::move(cells), following, step_seconds, now};
        }
    } else {
        advance_to_next_beat_action(beat, action, now);
    }
}

// Every branch either advances or enters a waiting state, so the state leaves WaitingAction and
// the action never runs twice.
void PedagogyRunner::execute_beat_action(std::size_t beat, std::size_t action, Instant now,
                                         std::vector<PedagogyAction>& out) {
    const auto& b = script_->beats[beat];
    const auto advance = [&] { advance_to_next_beat_action(beat, action, now); };
    const auto select = [&](std::vector<std::size_t> cells, float step) {
        if (cells.empty()) return advance();
        // A zero or negative step selects every cell at once, but a capturing beat always drags,
        // so each step gets its own frame.
        if (step <= 0.0f && !b.capture) {
            for (std::size_t cell : cells) {
                out.emplace_back(pa::AddToSelection{cell});
                selection_.push_back(cell);
            }
            out.emplace_back(pa::RefreshUi{});
            return advance();
        }
        drag_step(beat, action, std::move(cells), std::nullopt, 0, step, now, out);
    };
    // Removes the last or first cell of selection_ and sends the whole remaining selection. On an
    // empty selection nothing is sent, but the action still advances.
    const auto trim = [&](bool end) {
        if (!selection_.empty()) {
            if (end) {
                selection_.pop_back();
            } else {
                selection_.erase(selection_.begin());
            }
            out.emplace_back(pa::SetSelection{selection_});
            out.emplace_back(pa::RefreshUi{});
        }
        advance();
    };
    const auto mark = [&](const CellRef& ref, auto make) {
        // An unresolved cell ref emits nothing, and the action advances either way.
        if (auto cell = chains_.resolve_cell_ref(ref)) {
            out.emplace_back(make(*cell));
            out.emplace_back(pa::RefreshUi{});
        }
        advance();
    };
    std::visit(
        Overloaded{
            [&](const demo::SelectPath& a) {
                select(chains_.resolve_positions(a.positions), a.step);
            },
            [&](const demo::SelectCells& a) { select(chains_.resolve_cell_refs(a.cells), a.step); },
            [&](const demo::PrependPath& a) {
                auto cells = chains_.resolve_positions(a.positions);
                if (cells.empty()) return advance();
                // No all-at-once form: a prepend always goes one cell per step.
                drag_step(beat, action, std::move(cells), selection_, 0, a.step, now, out);
            },
            [&](const demo::TrimEnd&) { trim(true); },
            [&](const demo::TrimStart&) { trim(false); },
            [&](const demo::ClearSelection&) {
                out.emplace_back(pa::ClearSelection{});
                out.emplace_back(pa::RefreshUi{});
                selection_.clear();
                advance();
            },
            [&](const demo::WordAction& a) {
                // Word actions move letters between the selected cells, not the cells.
                out.emplace_back(pa::WordAction{a.kind});
                out.emplace_back(pa::RefreshUi{});
                advance();
            },
            [&](const demo::CameraHome&) {
                out.emplace_back(pa::CameraHome{});
                // Camera moves are not observed; the runner waits a fixed time instead: 1.0 s for
                // home, 1.2 s for the half turn, and the orbit's duration plus 0.1 s.
                state_ = rs::CameraWait{beat, action, now + seconds(1.0f)};
            },
            [&](const demo::CameraRotate180&) {
                out.emplace_back(pa::CameraRotate180{});
                state_ = rs::CameraWait{beat, action, now + seconds(1.2f)};
            },
            [&](const demo::CameraOrbit& a) {
                out.emplace_back(pa::CameraOrbit{a.azimuth, a.elevation, a.duration, a.distance});
                state_ = rs::CameraWait{beat, action, now + seconds(a.duration + 0.1f)};
            },
            [&](const demo::Pause&) { advance(); },
            [&](const demo::PlayWord&) {
                // PlayWord empties selection_ and goes to AfterPlay, which closes the beat on the
                // next tick, so any later actions of the same beat never run.
                out.emplace_back(pa::PlayWord{});
                out.emplace_back(pa::RefreshUi{});
                selection_.clear();
                state_ = rs::AfterPlay{beat};
            },
            [&](const demo::MarkTriplePlay& a) {
                mark(a.cell, [](std::size_t c) { return pa::MarkTriplePlay{c}; });
            },
            [&](const demo::MarkDoublePlay& a) {
                mark(a.cell, [](std::size_t c) { return pa::MarkDoublePlay{c}; });
            },
        },
        b.actions[action].action);
}

// ---- Frames ----

PedagogyAction PedagogyRunner::capture_frame(std::string narration,
                                             std::optional<std::string> annotation,
                                             std::uint32_t hold_ms, Instant now) {
    // Frames are numbered from 0 within a lesson. The manifest entry is recorded before its file
    // exists, with the two input fields left default.
    const std::uint64_t n = frame_counter_;
    std::string file = frame_file_name(n);
    std::string path = fmt::format("{}/{}", output_dir_.string(), file);
    frames_.push_back(pedagogy::ManifestFrame{
        n, std::move(file), std::move(narration), std::move(annotation), hold_ms, {}, {}});
    frame_counter_ = n + 1;
    frame_requested_at_ = now;
    // The exact string handed to the game, kept so frame_failed can match the game's report
    // against it.
    requested_frame_path_ = path;
    return pa::CaptureScreenshot{std::move(path)};
}

PedagogyRunner::FrameWait PedagogyRunner::check_last_frame(Instant now) {
    // Only the most recently requested frame is checked; the waiting states are entered only right
    // after capture_frame, so frame_counter_ is at least 1. An error from exists counts as absent
    // and leads to the time-out.
    const fs::path path = output_dir_ / frame_file_name(frame_counter_ - 1);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // Adds the time from request to the tick that saw the file, so the total includes up to
        // one frame of polling delay.
        frame_wait_ += now - frame_requested_at_;
        return FrameWait::Written;
    }
    // On time-out the lesson ends with its collected errors and no outputs are written.
    if (now - frame_requested_at_ < frame_timeout_) return FrameWait::Pending;
    std::string error = fmt::format(
        "Frame {} of tutorial '{}' was not written within {}; abandoning the lesson", path.string(),
        script_->id,
        zelkor::base::debug(std::chrono::duration_cast<std::chrono::nanoseconds>(frame_timeout_)));
    zelkor::log::error("{}", error);
    errors_.push_back(std::move(error));
    finish(std::move(errors_));
    return FrameWait::TimedOut;
}

void PedagogyRunner::frame_failed(std::string_view path, std::string_view error) {
    const bool waiting = std::holds_alternative<rs::WaitingForCapture>(state_) ||
                         std::holds_alternative<rs::DragCaptureWait>(state_);
    // Reports for another path, or arriving when no frame is awaited, are ignored, so a late
    // failure of an earlier frame cannot end a later wait.
    if (!waiting || path != requested_frame_path_) return;
    std::string message =
        fmt::format("Frame {} of tutorial '{}' could not be written: {}; abandoning the lesson",
                    path, script_->id, error);
    zelkor::log::error("{}", message);
    errors_.push_back(std::move(message));
    finish(std::move(errors_));
}

// ---- Outputs ----

void PedagogyRunner::write_manifest() {
    const auto& script = *script_;
    pedagogy::Manifest manifest;
    manifest.id = script.id;
    manifest.title = script.title;
    manifest.version = MANIFEST_VERSION;
    manifest.locale = MANIFEST_LOCALE;
    manifest.prerequisite = script.prerequisite;
    manifest.next = script.next;
    manifest.variations = script.variations;
    manifest.frames = frames_;

    // Serialising cannot fail: texts that are not UTF-8 have their bad bytes replaced.
    const fs::path manifest_path = output_dir_ / "manifest.json";
    // The three writes are independent: a failure is logged and added to errors_, and the
    // remaining writes are still attempted.
    if (const auto ec = replace_file_atomically(manifest_path, pedagogy::to_json(manifest))) {
        zelkor::log::error("Failed to write pedagogy manifest: {}", ec.message());
        errors_.push_back(fmt::format("{}: {}", manifest_path.string(), ec.message()));
    } else {
        zelkor::log::info("Pedagogy manifest written: {} ({} frames)", manifest_path.string(),
                          frames_.size());
    }

    const fs::path page = output_dir_ / "tutorial.md";
    if (const auto ec = replace_file_atomically(page, build_tutorial_markdown(script))) {
        zelkor::log::error("Failed to write tutorial markdown: {}", ec.message());
        errors_.push_back(fmt::format("{}: {}", page.string(), ec.message()));
    } else {
        zelkor::log::info("Tutorial markdown written: {}", page.string());
    }

    // The index goes to the output root, the parent of output_dir_, and only when there is one.
    // write_pedagogy_index logs on its own, so only its error is recorded here.
    if (output_dir_.has_parent_path()) {
        const fs::path root = output_dir_.parent_path();
        if (const auto ec = write_pedagogy_index(root)) {
            errors_.push_back(fmt::format("{}: {}", (root / "index.md").string(), ec.message()));
        }
    }
}

void PedagogyRunner::finish(std::vector<std::string> errors) {
    LessonOutcome outcome;
    // The id is empty when no script is loaded.
    outcome.id = script_ ? script_->id : std::string();
    outcome.errors = std::move(errors);
    outcome.frames = frames_.size();
    outcome.frame_wait = frame_wait_;
    outcome_ = std::move(outcome);
    // errors_ has been moved from; clearing it leaves it empty for the next lesson.
    errors_.clear();
    script_.reset();
    // Returning to Idle stops tick from doing anything until the next start. frames_ and
    // frame_counter_ stay readable through the accessors.
    state_ = rs::Idle{};
}

std::optional<LessonOutcome> PedagogyRunner::take_outcome() {
    // Handed out once: a second call returns nothing until another lesson finishes.
    return std::exchange(outcome_, std::nullopt);
}

}  // namespace tessaglobe::app
