#include "game/tessaglobe_app/tutorial/runner.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "game/tessaglobe_app/tests/frame_png.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/capture.h"
#include "game/tessaglobe_app/tutorial/markdown.h"
#include "game/tessaglobe_pedagogy/manifest.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
namespace pa = pedagogy_action;
using namespace std::chrono_literals;
using testing::frame_png;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const core::Tessaglobe& game_board() {
    static const auto board = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    return board;
}

PedagogyScript script(std::string_view id) {
    auto s = script_by_id(id);
    EXPECT_TRUE(s.has_value()) << id;
    return s.value_or(PedagogyScript{});
}

// Plays the screenshot pipeline the way the game does: a frame asked for on one tick is on
// disk by the next one. The clock moves a display frame per tick.
class FakeGame {
public:
    explicit FakeGame(bool write_frames = true) : write_frames_(write_frames) {}

    void perform(const std::vector<PedagogyAction>& actions) {
        for (const auto& a : pending_) write_file(a, frame_png());
        pending_.clear();
        for (const auto& action : actions) {
            log.push_back(action);
            if (const auto* shot = std::get_if<pa::CaptureScreenshot>(&action)) {
                if (!failing.empty() && shot->path.find(failing) != std::string::npos) {
                    failures.push_back(shot->path);
                } else if (write_frames_) {
                    pending_.push_back(shot->path);
                }
            }
        }
    }

    std::vector<PedagogyAction> log;
    Instant now = Instant{} + 1000s;
    // Screenshots whose path holds this text fail to write, as on a full disk; the paths that
    // failed wait in `failures` for the game's next frame to report them.
    std::string failing;
    std::vector<std::string> failures;

private:
    bool write_frames_;
    std::vector<std::string> pending_;
};

enum class Folder { Make, Missing };

// Runs a lesson from start to idle; false when it had not finished after `max_ticks`.
bool run_lesson(PedagogyRunner& runner, FakeGame& game, PedagogyScript s, const fs::path& dir,
                int max_ticks = 20000, Folder folder = Folder::Make) {
    if (folder == Folder::Make) fs::create_directories(dir);
    game.perform(runner.start(std::move(s), game_board(), dir, game.now));
    for (int i = 0; i < max_ticks && !runner.is_idle(); ++i) {
        game.now += 16ms;
        game.perform(runner.tick(game.now));
    }
    return runner.is_idle();
}

std::vector<std::size_t> chain_cells(const PedagogyRunner& runner,
                                     std::initializer_list<std::uint32_t> positions) {
    std::vector<std::size_t> cells;
    for (auto p : positions) cells.push_back(*runner.chains().resolve_position(p));
    return cells;
}

template <typename T>
std::vector<T> of_kind(const std::vector<PedagogyAction>& actions) {
    std::vector<T> out;
    for (const auto& a : actions) {
        if (const auto* t = std::get_if<T>(&a)) out.push_back(*t);
    }
    return out;
}

// ---- Start ----

TEST(PedagogyRunner, StartActionsSetTheLessonUp) {
    TempFolder tmp;
    PedagogyRunner runner;
    const auto board = game_board();

    const auto atm = runner.start(script("atm_token"), board, tmp.path() / "atm_token");
    EXPECT_EQ(atm, (std::vector<PedagogyAction>{pa::ClearSelection{}, pa::RefreshUi{}}));
    EXPECT_TRUE(std::holds_alternative<runner_state::Finished>(runner.state()));

    const auto dp = runner.start(script("double_play_token"), board, tmp.path() / "dp");
    const auto& neighbours = runner.chains().neighbor_map.at(5);
    ASSERT_EQ(dp.size(), 9u);
    EXPECT_EQ(dp[0], PedagogyAction(pa::ResetWorld{}));
    EXPECT_EQ(dp[1], PedagogyAction(pa::ClearSelection{}));
    EXPECT_EQ(dp[2], PedagogyAction(pa::CameraOrbit{0.6f, 0.4f, 0.5f, std::nullopt}));
    const auto letters = of_kind<pa::SetLetter>(dp);
    ASSERT_EQ(letters.size(), 5u);
    EXPECT_EQ(letters[0].cell, chain_cells(runner, {5})[0]);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(letters[k + 1].cell, neighbours[k]);
    EXPECT_EQ(dp.back(), PedagogyAction(pa::RefreshUi{}));

    const auto ext = runner.start(script("extending_a_selection"), board, tmp.path() / "ext");
    const auto expected_selection = chain_cells(runner, {3, 4, 5, 6});
    ASSERT_GE(ext.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ext[ext.size() - 5 + i],
                  PedagogyAction(pa::AddToSelection{expected_selection[i]}));
    }
    EXPECT_EQ(ext.back(), PedagogyAction(pa::RefreshUi{}));
    EXPECT_EQ(runner.selection(), expected_selection);
    // Starting again replaced the earlier lesson's frames, counter and folder.
    EXPECT_EQ(runner.frame_counter(), 0u);
    EXPECT_EQ(runner.output_dir(), tmp.path() / "ext");
}

TEST(PedagogyRunner, IdleTickDoesNothing) {
    PedagogyRunner runner;
    EXPECT_TRUE(runner.tick().empty());
    EXPECT_TRUE(runner.is_idle());
    EXPECT_FALSE(runner.take_outcome().has_value());
}

// ---- Whole lessons ----

TEST(PedagogyRunner, BasicSelectionRecordsSixFramesAndItsOutputs) {
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game;
    const fs::path dir = tmp.path() / "basic_selection";
    ASSERT_TRUE(run_lesson(runner, game, script("basic_selection"), dir));

    const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
    ASSERT_EQ(shots.size(), 6u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].path, (dir / frame_file_name(i)).string());
    }
    EXPECT_EQ(std::get<pa::ShowComplete>(game.log.back()), pa::ShowComplete{});

    const auto manifest = pedagogy::parse_manifest(read_file(dir / "manifest.json"));
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    EXPECT_EQ(manifest->id, "basic_selection");
    EXPECT_EQ(manifest->version, "0.1.5");
    EXPECT_EQ(manifest->locale, "en");
    ASSERT_EQ(manifest->frames.size(), 6u);
    const auto& beats = script("basic_selection").beats;
    // The four-cell drag: its first frame narrated, the next three not, then the closing frame.
    EXPECT_EQ(manifest->frames[1].narration, beats[1].narration);
    for (int i : {2, 3, 4}) EXPECT_EQ(manifest->frames[i].narration, "");
    EXPECT_EQ(manifest->frames[5].narration, beats[1].narration);
    EXPECT_EQ(manifest->frames[5].file, "frame_005.png");
    EXPECT_EQ(manifest->frames[5].duration_hint_ms, beats[1].hold_ms);
    EXPECT_FALSE(manifest->frames[5].mouse.has_value());
    EXPECT_EQ(read_file(dir / "tutorial.md"), build_tutorial_markdown(script("basic_selection")));
    EXPECT_TRUE(fs::exists(tmp.path() / "index.md"));

    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());
    EXPECT_EQ(outcome->frames, 6u);
}

// Every lesson runs to its end on a frame clock, its frames numbered without gaps, one
// screenshot per manifest frame, and its selection copy matching the selection the emitted
// actions leave in the game.
TEST(PedagogyRunner, EveryLessonFinishes) {
    TempFolder tmp;
    for (auto& s : all_scripts()) {
        SCOPED_TRACE(s.id);
        PedagogyRunner runner;
        FakeGame game;
        const fs::path dir = tmp.path() / s.id;
        ASSERT_TRUE(run_lesson(runner, game, std::move(s), dir));
        const auto outcome = runner.take_outcome();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->ok());
        const auto manifest = pedagogy::parse_manifest(read_file(dir / "manifest.json"));
        ASSERT_TRUE(manifest.has_value());
        const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
        ASSERT_EQ(shots.size(), manifest->frames.size());
        for (std::size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(manifest->frames[i].index, i);
            EXPECT_TRUE(fs::exists(shots[i].path));
        }
    }
}

TEST(PedagogyRunner, PrependRebuildsTheSelectionOneCellPerStep) {
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game;
    ASSERT_TRUE(run_lesson(runner, game, script("prepending_a_selection"), tmp.path() / "p"));
    const auto sets = of_kind<pa::SetSelection>(game.log);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].cells, chain_cells(runner, {2, 3, 4, 5, 6}));
    EXPECT_EQ(sets[1].cells, chain_cells(runner, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sets[2].cells, chain_cells(runner, {0, 1, 2, 3, 4, 5, 6}));
}

// A captured one-cell selection with step 0 still goes through a drag step and its frame
// wait, so the beat yields two frames with its narration.
TEST(PedagogyRunner, CapturedSingleCellSelectionYieldsTwoFrames) {
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game;
    const auto s = script("double_play_token");
    ASSERT_TRUE(run_lesson(runner, game, s, tmp.path() / "dp"));
    const auto manifest = pedagogy::parse_manifest(read_file(tmp.path() / "dp" / "manifest.json"));
    ASSERT_TRUE(manifest.has_value());
    const auto beat = std::find_if(s.beats.begin(), s.beats.end(),
                                   [](const auto& b) { return b.id == "double_play.activate"; });
    ASSERT_NE(beat, s.beats.end());
    const auto narrated =
        std::count_if(manifest->frames.begin(), manifest->frames.end(),
                      [&](const auto& f) { return f.narration == beat->narration; });
    EXPECT_EQ(narrated, 2);
}

TEST(PedagogyRunner, PlayingAWordSkipsTheRestOfTheBeatAndEmptiesTheSelection) {
    PedagogyScript s;
    s.id = "play_test";
    s.title = "Play";
    PedagogyBeat beat;
    beat.id = "play_test.play";
    beat.capture = false;
    beat.actions = {{demo::SelectPath{{0, 1, 2}, 0.0f}, 0.0f},
                    {demo::PlayWord{}, 0.0f},
                    {demo::SelectPath{{5}, 0.0f}, 0.0f}};
    s.beats.push_back(beat);
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game;
    ASSERT_TRUE(run_lesson(runner, game, s, tmp.path() / "play_test"));
    EXPECT_EQ(of_kind<pa::AddToSelection>(game.log).size(), 3u);
    EXPECT_EQ(of_kind<pa::PlayWord>(game.log).size(), 1u);
    EXPECT_TRUE(runner.selection().empty());
}

TEST(PedagogyRunner, DelaysAndCameraWaitsFollowTheClock) {
    PedagogyScript s;
    s.id = "timing";
    PedagogyBeat beat;
    beat.capture = false;
    beat.actions = {{demo::CameraRotate180{}, 0.5f}, {demo::Pause{}, 0.25f}};
    s.beats.push_back(beat);
    TempFolder tmp;
    PedagogyRunner runner;
    const Instant t0 = Instant{} + 100s;
    runner.start(s, game_board(), tmp.path() / "timing", t0);
    EXPECT_TRUE(runner.tick(t0 + 499ms).empty());
    EXPECT_EQ(runner.tick(t0 + 500ms), std::vector<PedagogyAction>{pa::CameraRotate180{}});
    // The rotation holds the beat for 1.2 s; the pause's delay counts from its end.
    runner.tick(t0 + 1699ms);
    EXPECT_TRUE(std::holds_alternative<runner_state::CameraWait>(runner.state()));
    runner.tick(t0 + 1701ms);
    EXPECT_TRUE(std::holds_alternative<runner_state::WaitingAction>(runner.state()));
    runner.tick(t0 + 1900ms);
    EXPECT_TRUE(std::holds_alternative<runner_state::WaitingAction>(runner.state()));
    runner.tick(t0 + 1960ms);
    EXPECT_TRUE(std::holds_alternative<runner_state::ActionsDone>(runner.state()));
}

// ---- Frames ----

TEST(PedagogyRunner, FrameNames) {
    EXPECT_EQ(frame_file_name(0), "frame_000.png");
    EXPECT_EQ(frame_file_name(42), "frame_042.png");
    EXPECT_EQ(frame_file_name(1000), "frame_1000.png");
    struct Case {
        std::string name;
        bool frame;
    };
    for (const auto& c : std::vector<Case>{{"frame_000.png", true},
                                           {"frame_1000.png", true},
                                           {"frame_007.png.part", false},
                                           {"frame_01.png", false},
                                           {"frame_000.png~", false},
                                           {"frame_abc.png", false},
                                           {"manifest.json", false},
                                           {"tutorial.md", false}}) {
        EXPECT_EQ(is_frame_file_name(c.name), c.frame) << c.name;
    }
}

// A screenshot that is never written must not hold the run forever: after the time-out the
// lesson is abandoned with an error and nothing claims it was recorded.
TEST(PedagogyRunner, AFrameThatNeverAppearsAbandonsTheLesson) {
    TempFolder tmp;
    PedagogyRunner runner;
    runner.set_frame_timeout(2s);
    FakeGame game(/*write_frames=*/false);
    const fs::path dir = tmp.path() / "basic_selection";
    ASSERT_TRUE(run_lesson(runner, game, script("basic_selection"), dir, 1000));
    EXPECT_EQ(of_kind<pa::CaptureScreenshot>(game.log).size(), 1u);
    EXPECT_TRUE(of_kind<pa::ShowComplete>(game.log).empty());
    EXPECT_FALSE(fs::exists(dir / "manifest.json"));
    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_NE(outcome->errors[0].find("frame_000.png"), std::string::npos);
}

// The game reports a screenshot it could not write: the lesson waiting for that frame is given
// up there and then, with the cause; a report about any other file changes nothing.
TEST(PedagogyRunner, AFrameThatCouldNotBeWrittenAbandonsTheLessonAtOnce) {
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game(/*write_frames=*/false);
    const fs::path dir = tmp.path() / "basic_selection";
    fs::create_directories(dir);
    game.perform(runner.start(script("basic_selection"), game_board(), dir, game.now));
    for (int i = 0; i < 20000 && runner.frame_counter() == 0; ++i) {
        game.now += 16ms;
        game.perform(runner.tick(game.now));
    }
    const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
    ASSERT_EQ(shots.size(), 1u);
    runner.frame_failed((dir / "frame_001.png").string(), "File too large");
    runner.frame_failed("elsewhere/frame_000.png", "File too large");
    EXPECT_FALSE(runner.is_idle());
    runner.frame_failed(shots[0].path, "File too large");
    EXPECT_TRUE(runner.is_idle());
    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->errors.size(), 1u);
    EXPECT_NE(outcome->errors[0].find("frame_000.png"), std::string::npos);
    EXPECT_NE(outcome->errors[0].find("File too large"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "manifest.json"));
    // Nothing of the lesson goes on after it.
    game.now += 16ms;
    EXPECT_TRUE(runner.tick(game.now).empty());
}

TEST(PedagogyRunner, OutputWriteFailuresAreReported) {
    TempFolder tmp;
    PedagogyRunner runner;
    FakeGame game;
    // No folder: the manifest and page cannot be written, yet the lesson still ends.
    ASSERT_TRUE(
        run_lesson(runner, game, script("atm_token"), tmp.path() / "missing", 10, Folder::Missing));
    EXPECT_EQ(of_kind<pa::ShowComplete>(game.log).size(), 1u);
    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->errors.size(), 2u);
    EXPECT_TRUE(fs::exists(tmp.path() / "index.md"));
}

// ---- Capture run ----

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::optional<int> drive(TutorialCaptureRun& run, FakeGame& game, int max_ticks = 40000) {
    for (int i = 0; i < max_ticks; ++i) {
        game.now += 16ms;
        for (const auto& path : std::exchange(game.failures, {})) {
            run.frame_failed(path, "No space left on device");
        }
        auto tick = run.tick(game_board(), game.now);
        game.perform(tick.actions);
        if (tick.exit_status) return tick.exit_status;
    }
    return std::nullopt;
}

TEST(TutorialCaptureRun, RecordsTheQueueInOrderThenRegeneratesAndEnds) {
    TempFolder tmp;
    TutorialCaptureRun run;
    run.set_queue({"camera_orbit", "basic_selection"}, tmp.path());
    FakeGame game;
    EXPECT_EQ(drive(run, game), 0);
    EXPECT_TRUE(run.queue().empty());
    EXPECT_EQ(run.statistics().lessons_recorded, 2u);
    EXPECT_TRUE(run.statistics().failures.empty());
    // Each lesson's frames, in queue order, the second lesson only after the first finished.
    // Each lesson is recorded into a hidden folder of its own beside the lesson's.
    const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
    ASSERT_FALSE(shots.empty());
    const auto recorded_as = [&](const pa::CaptureScreenshot& shot, std::string_view id,
                                 std::string_view frame) {
        const fs::path path(shot.path);
        return path.filename() == frame && path.parent_path().parent_path() == tmp.path() &&
               path.parent_path().filename().string().starts_with(
                   fmt::format(".{}.recording-", id));
    };
    EXPECT_TRUE(recorded_as(shots.front(), "camera_orbit", "frame_000.png")) << shots.front().path;
    EXPECT_TRUE(recorded_as(shots.back(), "basic_selection", "frame_005.png")) << shots.back().path;
    const auto first_complete =
        std::find(game.log.begin(), game.log.end(), PedagogyAction(pa::ShowComplete{}));
    const auto first_of_second =
        std::find_if(game.log.begin(), game.log.end(), [&](const PedagogyAction& a) {
            const auto* shot = std::get_if<pa::CaptureScreenshot>(&a);
            return shot && recorded_as(*shot, "basic_selection", "frame_000.png");
        });
    EXPECT_LT(first_complete, first_of_second);
    // Swapped in whole: frames, manifest, page and animation, and nothing left beside them.
    for (const char* id : {"camera_orbit", "basic_selection"}) {
        const fs::path lesson = tmp.path() / id;
        const auto manifest = pedagogy::parse_manifest(read_file(lesson / "manifest.json"));
        ASSERT_TRUE(manifest) << id;
        ASSERT_FALSE(manifest->frames.empty()) << id;
        std::set<std::string> want{"manifest.json", "tutorial.md", "tutorial.gif"};
        for (const auto& f : manifest->frames) want.insert(f.file);
        EXPECT_EQ(names_in(lesson), want) << id;
    }
    EXPECT_EQ(names_in(tmp.path()),
              (std::set<std::string>{"index.md", "atm_token", "basic_selection", "camera_orbit",
                                     "controls_quick_reference"}));
    // Markdown regenerated for every lesson at the end (atm_token has no captures).
    EXPECT_TRUE(fs::exists(tmp.path() / "atm_token" / "tutorial.md"));
    // Nothing more happens after the end.
    EXPECT_FALSE(run.tick(game_board(), game.now).exit_status.has_value());
}

// Failures end the run with status 1 instead of hanging or claiming success: an unknown id,
// a folder that cannot be made, a frame that never appears.
TEST(TutorialCaptureRun, FailuresEndTheRunWithStatusOne) {
    TempFolder tmp;
    write_file(tmp.path() / "basic_selection", "a file where the folder should be");
    TutorialCaptureRun run;
    run.set_queue({"no_such_lesson", "basic_selection", "camera_orbit"}, tmp.path());
    run.runner().set_frame_timeout(1s);
    FakeGame game(/*write_frames=*/false);
    EXPECT_EQ(drive(run, game), 1);
    EXPECT_EQ(run.statistics().failures.size(), 3u);
    EXPECT_EQ(run.statistics().lessons_recorded, 0u);
}

// A frame that cannot be written ends its lesson on the next frame, not when the wait for its
// file runs out; the run goes on with the next lesson and ends with status 1. The lesson's
// earlier recording is left as it was.
TEST(TutorialCaptureRun, AFailedFrameWriteEndsItsLessonAtOnceAndTheRunGoesOn) {
    TempFolder tmp;
    write_file(tmp.path() / "basic_selection" / "manifest.json", "the earlier manifest");
    write_file(tmp.path() / "basic_selection" / "frame_000.png", "the earlier frame");
    TutorialCaptureRun run;
    run.set_queue({"basic_selection", "camera_orbit"}, tmp.path());
    // Far beyond what the drive below could wait for.
    run.runner().set_frame_timeout(std::chrono::hours(1));
    FakeGame game;
    game.failing = ".basic_selection.recording-";
    EXPECT_EQ(drive(run, game), 1);
    ASSERT_EQ(run.statistics().failures.size(), 1u);
    const std::string& failure = run.statistics().failures[0];
    EXPECT_NE(failure.find("basic_selection"), std::string::npos) << failure;
    EXPECT_NE(failure.find("frame_000.png"), std::string::npos) << failure;
    EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
    EXPECT_EQ(run.statistics().lessons_recorded, 1u);
    // One frame asked for, and the lesson given up: no second one.
    std::size_t asked = 0;
    for (const auto& shot : of_kind<pa::CaptureScreenshot>(game.log)) {
        if (shot.path.find(game.failing) != std::string::npos) ++asked;
    }
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(names_in(tmp.path() / "basic_selection"),
              (std::set<std::string>{"manifest.json", "frame_000.png"}));
    EXPECT_EQ(read_file(tmp.path() / "basic_selection" / "manifest.json"), "the earlier manifest");
    EXPECT_EQ(read_file(tmp.path() / "basic_selection" / "frame_000.png"), "the earlier frame");
    EXPECT_TRUE(fs::exists(tmp.path() / "camera_orbit" / "tutorial.gif"));
}

// A re-recording that stops part way (the process killed) never touches the lesson folder: it
// keeps the whole earlier lesson, and the next run clears what the cut one left.
TEST(TutorialCaptureRun, ARecordingCutShortLeavesTheEarlierLessonWhole) {
    TempFolder tmp;
    const fs::path lesson = tmp.path() / "basic_selection";
    {
        TutorialCaptureRun first;
        first.set_queue({"basic_selection"}, tmp.path());
        FakeGame game;
        ASSERT_EQ(drive(first, game), 0);
    }
    std::map<std::string, std::string> before;
    for (const auto& name : names_in(lesson)) before[name] = read_file(lesson / name);
    ASSERT_EQ(before.size(), 9u);  // six frames, manifest, page, animation

    {
        TutorialCaptureRun cut;
        cut.set_queue({"basic_selection"}, tmp.path());
        FakeGame game;
        for (int i = 0; i < 20000 && cut.runner().frame_counter() < 3; ++i) {
            game.now += 16ms;
            game.perform(cut.tick(game_board(), game.now).actions);
        }
        ASSERT_EQ(cut.runner().frame_counter(), 3u);
        ASSERT_TRUE(cut.recording());
        // A screenshot cut off mid-write, too.
        write_file(cut.runner().output_dir() / ".shot-AbC123", "partial");
        write_file(lesson / ".shot-XyZ789", "partial");
    }  // the process ends here, mid-lesson
    std::map<std::string, std::string> after;
    for (const auto& name : names_in(lesson)) {
        if (!name.starts_with(".shot-")) after[name] = read_file(lesson / name);
    }
    EXPECT_EQ(after, before);

    TutorialCaptureRun next;
    next.set_queue({"camera_orbit"}, tmp.path());
    FakeGame game;
    ASSERT_EQ(drive(next, game), 0);
    for (const auto& name : names_in(tmp.path())) {
        EXPECT_FALSE(name.starts_with(".basic_selection")) << name;
    }
    EXPECT_FALSE(fs::exists(lesson / ".shot-XyZ789"));
}

// From the queue to the end of the run the player's input is held, and an early end can say
// what it leaves undone.
TEST(TutorialCaptureRun, ARunHoldsInputAndKnowsWhatIsLeftUndone) {
    TempFolder tmp;
    EXPECT_FALSE(zelkor::canvas::player_input_held());
    {
        TutorialCaptureRun run;
        EXPECT_FALSE(run.unfinished_work().has_value());
        run.set_queue({"camera_orbit", "camera_zoom", "camera_home"}, tmp.path());
        EXPECT_TRUE(zelkor::canvas::player_input_held());
        FakeGame game;
        for (int i = 0; i < 20000 && run.runner().frame_counter() < 2; ++i) {
            game.now += 16ms;
            game.perform(run.tick(game_board(), game.now).actions);
        }
        const auto undone = run.unfinished_work();
        ASSERT_TRUE(undone.has_value());
        EXPECT_NE(undone->find("lesson 'camera_orbit' was not finished"), std::string::npos)
            << *undone;
        EXPECT_NE(undone->find("2 not recorded: camera_zoom, camera_home"), std::string::npos)
            << *undone;
        EXPECT_EQ(drive(run, game), 0);
        EXPECT_FALSE(run.unfinished_work().has_value());
        EXPECT_FALSE(zelkor::canvas::player_input_held());
    }
    // A run given up mid-way lets go of the input too.
    {
        TutorialCaptureRun run;
        run.set_queue({"camera_orbit"}, tmp.path());
        EXPECT_TRUE(zelkor::canvas::player_input_held());
    }
    EXPECT_FALSE(zelkor::canvas::player_input_held());
}

TEST(TutorialCaptureRun, OutsideCaptureModeNothingRuns) {
    TutorialCaptureRun run;
    EXPECT_FALSE(run.capture_mode());
    const auto tick = run.tick(game_board());
    EXPECT_TRUE(tick.actions.empty());
    EXPECT_FALSE(tick.exit_status.has_value());
}

}  // namespace
}  // namespace tessaglobe::app
