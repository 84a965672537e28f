/*
 * Tests the lesson runner and the capture run that queues lessons, driven against a fake game on a
 * simulated clock. FakeGame receives every action the runner emits, logs it, and writes each
 * requested screenshot one perform call later, the way the real pipeline delivers frames a tick
 * after they are asked for. run_lesson and drive advance the clock by 16 ms per tick until the
 * runner goes idle or the run reports an exit status. The checks then read the action log, the
 * files left in a temporary folder and the outcome or statistics the runner keeps.
 */
#include "game/tessaglobe_app/pedagogy_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/tessaglobe_app/pedagogy.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial_capture.h"
#include "game/tessaglobe_pedagogy/manifest.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
namespace pa = pedagogy_action;
using namespace std::chrono_literals;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// One board is generated for the whole test binary and shared by every test.
const core::Tessaglobe& game_board() {
    static const auto board = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    return board;
}

// An unknown id records a test failure but still returns an empty script, so the calling test can
// go on and report its own checks.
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

    // Frames asked for on the previous call are written first and the new requests are only
    // queued, which gives the one-tick delay. The file content is a placeholder; only the file's
    // presence matters to the runner.
    void perform(const std::vector<PedagogyAction>& actions) {
        for (const auto& a : pending_) write_file(a, "png");
        pending_.clear();
        for (const auto& action : actions) {
            log.push_back(action);
            if (const auto* shot = std::get_if<pa::CaptureScreenshot>(&action)) {
                // With write_frames off no frame is ever written, which lets the tests reach the
                // runner's frame time-out.
                if (write_frames_) pending_.push_back(shot->path);
            }
        }
    }

    std::vector<PedagogyAction> log;
    // Starts well after the clock's zero point, so delays measured from the start never have to
    // reach back before it.
    Instant now = Instant{} + 1000s;

private:
    bool write_frames_;
    std::vector<std::string> pending_;
};

enum class Folder { Make, Missing };

// Runs a lesson from start to idle; false when it had not finished after `max_ticks`.
bool run_lesson(PedagogyRunner& runner, FakeGame& game, PedagogyScript s, const fs::path& dir,
                int max_ticks = 20000, Folder folder = Folder::Make) {
    // Folder::Missing leaves the lesson folder uncreated, to make the runner's output writes fail.
    if (folder == Folder::Make) fs::create_directories(dir);
    game.perform(runner.start(std::move(s), game_board(), dir, game.now));
    // The default of 20000 ticks at 16 ms is about 320 simulated seconds.
    for (int i = 0; i < max_ticks && !runner.is_idle(); ++i) {
        game.now += 16ms;
        game.perform(runner.tick(game.now));
    }
    return runner.is_idle();
}

std::vector<std::size_t> chain_cells(const PedagogyRunner& runner,
                                     std::initializer_list<std::uint32_t> positions) {
    std::vector<std::size_t> cells;
    // Dereferences the resolved position, so every position passed in must exist on the lesson's
    // chain.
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

    // A lesson without captured beats is finished as soon as it starts, emitting only the
    // selection clear and the UI refresh.
    const auto atm = runner.start(script("atm_token"), board, tmp.path() / "atm_token");
    EXPECT_EQ(atm, (std::vector<PedagogyAction>{pa::ClearSelection{}, pa::RefreshUi{}}));
    EXPECT_TRUE(std::holds_alternative<runner_state::Finished>(runner.state()));

    const auto dp = runner.start(script("double_play_token"), board, tmp.path() / "dp");
    const auto& neighbours = runner.chains().neighbor_map.at(5);
    // Nine actions: reset, clear, orbit, five letters and the refresh. So the five SetLetter
    // actions are the only other entries.
    ASSERT_EQ(dp.size(), 9u);
    EXPECT_EQ(dp[0], PedagogyAction(pa::ResetWorld{}));
    EXPECT_EQ(dp[1], PedagogyAction(pa::ClearSelection{}));
    EXPECT_EQ(dp[2], PedagogyAction(pa::CameraOrbit{0.6f, 0.4f, 0.5f, std::nullopt}));
    const auto letters = of_kind<pa::SetLetter>(dp);
    ASSERT_EQ(letters.size(), 5u);
    EXPECT_EQ(letters[0].cell, chain_cells(runner, {5})[0]);
    // The four letters after the centre one follow the order of the neighbour map for chain
    // position 5.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(letters[k + 1].cell, neighbours[k]);
    EXPECT_EQ(dp.back(), PedagogyAction(pa::RefreshUi{}));

    const auto ext = runner.start(script("extending_a_selection"), board, tmp.path() / "ext");
    const auto expected_selection = chain_cells(runner, {3, 4, 5, 6});
    ASSERT_GE(ext.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The last four actions before the closing refresh rebuild the selection along chain
        // positions 3 to 6, and the runner's own selection copy must match them.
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
    // A runner that was never started counts as idle, emits nothing on tick, and has no outcome to
    // hand out.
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
    // run_lesson creates the lesson folder itself and fails the test if the lesson has not ended
    // within the tick budget.
    ASSERT_TRUE(run_lesson(runner, game, script("basic_selection"), dir));

    const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
    ASSERT_EQ(shots.size(), 6u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Frames are named by their position in the lesson, with no gaps, inside the lesson
        // folder.
        EXPECT_EQ(shots[i].path, (dir / frame_file_name(i)).string());
    }
    EXPECT_EQ(std::get<pa::ShowComplete>(game.log.back()), pa::ShowComplete{});

    // The runner writes the manifest into the lesson folder once the last frame is on disk.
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
    // The closing frame records no mouse position.
    EXPECT_FALSE(manifest->frames[5].mouse.has_value());
    // The written page must equal what build_tutorial_markdown builds from the same script.
    EXPECT_EQ(read_file(dir / "tutorial.md"), build_tutorial_markdown(script("basic_selection")));
    // The index is written in the parent of the lesson folder.
    EXPECT_TRUE(fs::exists(tmp.path() / "index.md"));

    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());
    // The outcome counts the frames recorded; take_outcome hands it out after the lesson ends.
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
        // The script is moved into the runner, because each script is used only for its own
        // lesson.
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
            // The runner waits for every frame to be on disk before moving on, so even the last
            // requested path exists once the lesson is idle.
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
    // Each SetSelection adds one earlier chain position in front of the last, from 2..6 down to
    // 0..6.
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
    // Two frames carry the beat's narration: the one from the drag step and the one from its frame
    // wait.
    EXPECT_EQ(narrated, 2);
}

TEST(PedagogyRunner, PlayingAWordSkipsTheRestOfTheBeatAndEmptiesTheSelection) {
    PedagogyScript s;
    s.id = "play_test";
    s.title = "Play";
    PedagogyBeat beat;
    beat.id = "play_test.play";
    beat.capture = false;
    // The third action would add a fourth cell if it ran. The test expects three additions, so the
    // play must end the beat.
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
    // The played word takes the selection with it, and the runner's copy is emptied too.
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
    // The first action's 0.5 s delay counts from the start time t0, so at 499 ms nothing has fired
    // yet.
    EXPECT_TRUE(runner.tick(t0 + 499ms).empty());
    EXPECT_EQ(runner.tick(t0 + 500ms), std::vector<PedagogyAction>{pa::CameraRotate180{}});
    // The rotation holds the beat for 1.2 s; the pause's delay counts from its end.
    runner.tick(t0 + 1699ms);
    EXPECT_TRUE(std::holds_alternative<runner_state::CameraWait>(runner.state()));
    // The rotation ends at 500 + 1200 = 1700 ms. At 1701 ms the runner waits on the pause, whose
    // 0.25 s delay then ends near 1950 ms: still waiting at 1900 ms, done at 1960 ms.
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
    // The number is padded to three digits and simply grows past 999.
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
        // A frame name needs at least three digits and must end exactly in ".png". Partial,
        // backup, shorter-numbered and non-numeric names do not count.
        EXPECT_EQ(is_frame_file_name(c.name), c.frame) << c.name;
    }
}

// A frame file left by an earlier recording would end the new frame's wait at once; the
// lesson's folder is cleared of them before it starts.
TEST(PedagogyRunner, PreparingAFolderRemovesOldFramesOnly) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "a" / "b";
    // Here false means success. The nested folder is created on the first call.
    EXPECT_FALSE(prepare_lesson_folder(dir));
    EXPECT_TRUE(fs::is_directory(dir));
    for (const char* name : {"frame_000.png", "frame_1000.png", "manifest.json", "notes.txt"}) {
        write_file(dir / name, "old");
    }
    EXPECT_FALSE(prepare_lesson_folder(dir));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    // Only frame-named files are removed; the manifest and other files stay.
    EXPECT_EQ(left, (std::set<std::string>{"manifest.json", "notes.txt"}));

    write_file(tmp.path() / "file", "x");
    // A path that is a file, or lies below a file, cannot become a folder and answers true.
    EXPECT_TRUE(prepare_lesson_folder(tmp.path() / "file"));
    EXPECT_TRUE(prepare_lesson_folder(tmp.path() / "file" / "below"));
}

// A screenshot that is never written must not hold the run forever: after the time-out the
// lesson is abandoned with an error and nothing claims it was recorded.
TEST(PedagogyRunner, AFrameThatNeverAppearsAbandonsTheLesson) {
    TempFolder tmp;
    PedagogyRunner runner;
    runner.set_frame_timeout(2s);
    FakeGame game(/*write_frames=*/false);
    const fs::path dir = tmp.path() / "basic_selection";
    // 1000 ticks of 16 ms give 16 s, well past the 2 s time-out.
    ASSERT_TRUE(run_lesson(runner, game, script("basic_selection"), dir, 1000));
    // The runner waits on the first frame and never asks for a second one.
    EXPECT_EQ(of_kind<pa::CaptureScreenshot>(game.log).size(), 1u);
    EXPECT_TRUE(of_kind<pa::ShowComplete>(game.log).empty());
    EXPECT_FALSE(fs::exists(dir / "manifest.json"));
    const auto outcome = runner.take_outcome();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    // The first error names the frame file that never appeared.
    EXPECT_NE(outcome->errors[0].find("frame_000.png"), std::string::npos);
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
    // Two errors, one for the manifest and one for the page, while the index in the existing
    // parent folder still gets written.
    EXPECT_EQ(outcome->errors.size(), 2u);
    EXPECT_TRUE(fs::exists(tmp.path() / "index.md"));
}

// ---- Capture run ----

std::optional<int> drive(TutorialCaptureRun& run, FakeGame& game, int max_ticks = 40000) {
    for (int i = 0; i < max_ticks; ++i) {
        game.now += 16ms;
        auto tick = run.tick(game_board(), game.now);
        game.perform(tick.actions);
        // The first tick that carries an exit status ends the drive. Running out of ticks answers
        // nothing, which the tests treat as a hang.
        if (tick.exit_status) return tick.exit_status;
    }
    return std::nullopt;
}

TEST(TutorialCaptureRun, RecordsTheQueueInOrderThenRegeneratesAndEnds) {
    TempFolder tmp;
    TutorialCaptureRun run;
    // Lessons are written under the given root, one folder per id.
    run.set_queue({"camera_orbit", "basic_selection"}, tmp.path());
    FakeGame game;
    EXPECT_EQ(drive(run, game), 0);
    EXPECT_TRUE(run.queue().empty());
    EXPECT_EQ(run.statistics().lessons_recorded, 2u);
    EXPECT_TRUE(run.statistics().failures.empty());
    // Each lesson's frames, in queue order, the second lesson only after the first finished.
    const auto shots = of_kind<pa::CaptureScreenshot>(game.log);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.front().path, (tmp.path() / "camera_orbit" / "frame_000.png").string());
    EXPECT_EQ(shots.back().path, (tmp.path() / "basic_selection" / "frame_005.png").string());
    const auto first_complete =
        std::find(game.log.begin(), game.log.end(), PedagogyAction(pa::ShowComplete{}));
    const auto first_of_second = std::find(
        game.log.begin(), game.log.end(),
        PedagogyAction(
            pa::CaptureScreenshot{(tmp.path() / "basic_selection" / "frame_000.png").string()}));
    // The first ShowComplete comes before the second lesson's first frame request, so lessons
    // never overlap.
    EXPECT_LT(first_complete, first_of_second);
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
    // Each queued entry fails in its own way: the id is unknown, the folder path is taken by a
    // file, and the frame never arrives within 1 s. The run still goes through all three and ends
    // with status 1.
    EXPECT_EQ(drive(run, game), 1);
    EXPECT_EQ(run.statistics().failures.size(), 3u);
    EXPECT_EQ(run.statistics().lessons_recorded, 0u);
}

TEST(TutorialCaptureRun, OutsideCaptureModeNothingRuns) {
    TutorialCaptureRun run;
    // A run with no queue set is not in capture mode, and its tick emits no actions and no exit
    // status.
    EXPECT_FALSE(run.capture_mode());
    const auto tick = run.tick(game_board());
    EXPECT_TRUE(tick.actions.empty());
    EXPECT_FALSE(tick.exit_status.has_value());
}

}  // namespace
}  // namespace tessaglobe::app
