/*
 * Tests the tutorial engine's gate, its sidebar controller and the progress file, all through
 * their public calls. pass_tutorial_gate only decides whether a button's action may run.
 * report_player_action or player_acted then moves the phase from WaitingForAction to PlayingDemo
 * or StepComplete, while an engine with no tutorial stays Idle and lets every action run.
 * TutorialProgress is checked for parsing names, saving and loading under HOME, and refusing bad
 * files with exactly one warning.
 */
#include "game/tessaglobe_app/tutorial/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "game/tessaglobe_app/tests/temp_folder.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

// An engine whose one step has three actions and that waits at action 0 for `expected`.
SharedTutorialEngine waiting_engine(PlayerActionCode expected, std::size_t action_index = 0) {
    TutorialEngine engine;
    TutorialStep step;
    // Delays are in seconds. The delay of action 1 (1.5) is what the deadline after action 0 is
    // measured from, and action 2 is the last action, so waiting there finishes the step.
    for (float delay : {0.0f, 1.5f, 0.25f}) step.actions.push_back({demo::Pause{}, delay});
    engine.definition = TutorialDefinition{{step}};
    // The phase is set directly rather than reached by playing the demo, so each test starts at
    // exactly the wait it needs.
    engine.phase = tutorial_phase::WaitingForAction{action_index, expected};
    return SharedTutorialEngine(std::move(engine));
}

TEST(TutorialGate, WithoutATutorialEveryActionRunsAndTheEngineIsNotTold) {
    // A default engine has no definition, so it stays Idle however many actions are gated and
    // reported.
    SharedTutorialEngine engine{TutorialEngine{}};
    for (auto code :
         {PlayerActionCode::PlayWord, PlayerActionCode::Reverse, PlayerActionCode::SwapEnds,
          PlayerActionCode::CycleForward, PlayerActionCode::CycleBackward}) {
        EXPECT_EQ(pass_tutorial_gate(engine, code), GateDecision::Run);
        report_player_action(engine, code);
    }
    EXPECT_TRUE(std::holds_alternative<tutorial_phase::Idle>(engine.borrow()->phase));
    // player_acted is expected to report false while Idle, since there is no wait for it to
    // satisfy.
    EXPECT_FALSE(engine.borrow_mut()->player_acted(PlayerActionCode::PlayWord));
}

// The gate only asks; the demo moves on when the button reports that its action succeeded, so
// an action that failed after passing the gate (too few coins) leaves the tutorial waiting.
TEST(TutorialGate, OnlyTheAwaitedActionRunsAndOnlyItsSuccessMovesTheDemoOn) {
    const Instant now = std::chrono::steady_clock::now();
    auto engine = waiting_engine(PlayerActionCode::SwapEnds);
    // Any action other than the awaited one is refused. Asking the gate twice for the awaited one
    // changes nothing, as the phase check below shows.
    EXPECT_EQ(pass_tutorial_gate(engine, PlayerActionCode::Reverse), GateDecision::Refuse);
    EXPECT_EQ(pass_tutorial_gate(engine, PlayerActionCode::SwapEnds), GateDecision::Run);
    EXPECT_EQ(pass_tutorial_gate(engine, PlayerActionCode::SwapEnds), GateDecision::Run);
    EXPECT_TRUE(std::holds_alternative<tutorial_phase::WaitingForAction>(engine.borrow()->phase));

    // Passing an explicit time makes the deadline exact: action 0 is done, so the engine moves to
    // action 1 and adds that action's 1.5 s delay to now, giving 1500 ms.
    report_player_action(engine, PlayerActionCode::SwapEnds, now);
    const auto* playing = std::get_if<tutorial_phase::PlayingDemo>(&engine.borrow()->phase);
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->action_index, 1u);
    EXPECT_EQ(playing->deadline - now, std::chrono::milliseconds(1500));
    // Not waiting any more: the same action is refused now.
    EXPECT_EQ(pass_tutorial_gate(engine, PlayerActionCode::SwapEnds), GateDecision::Refuse);
}

TEST(TutorialGate, TheLastActionCompletesTheStep) {
    auto engine = waiting_engine(PlayerActionCode::PlayWord, 2);
    // Index 2 is the last of the three actions, so the awaited action ends the step and
    // player_acted returns true.
    EXPECT_TRUE(engine.borrow_mut()->player_acted(PlayerActionCode::PlayWord));
    EXPECT_TRUE(std::holds_alternative<tutorial_phase::StepComplete>(engine.borrow()->phase));
    // A loaded tutorial outside the waiting phase refuses every button.
    EXPECT_EQ(pass_tutorial_gate(engine, PlayerActionCode::PlayWord), GateDecision::Refuse);
}

TEST(TutorialSidebar, StartsFoldedAwayWithItsPanelValues) {
    // The controller takes the engine through a shared pointer; the last check expects it to hold
    // this very pointer.
    auto engine = std::make_shared<SharedTutorialEngine>(TutorialEngine{});
    const auto sidebar = TutorialSidebarController::make(engine);
    // The sidebar starts at width 0 rather than at collapsed_width (32), hidden, with no event
    // pending.
    EXPECT_EQ(sidebar.width.get_untracked(), 0.0f);
    EXPECT_FALSE(sidebar.visible.get_untracked());
    EXPECT_EQ(sidebar.button_label.get_untracked(), "Next");
    EXPECT_EQ(sidebar.title.get_untracked(), "");
    EXPECT_FALSE(sidebar.pending_event->borrow()->has_value());
    EXPECT_EQ(sidebar.animator.expanded_width, 280.0f);
    EXPECT_EQ(sidebar.animator.collapsed_width, 32.0f);
    EXPECT_EQ(sidebar.animator.transition_seconds, 0.15f);
    // The animator drives the controller's own signals.
    EXPECT_EQ(sidebar.animator.width.id(), sidebar.width.id());
    EXPECT_EQ(sidebar.animator.visible.id(), sidebar.visible.id());
    EXPECT_EQ(sidebar.engine, engine);
}

TEST(TutorialProgress, NamesAreTrimmedAndMatchedExactly) {
    // Surrounding spaces and tabs are trimmed, but the case must match, and an empty name gives no
    // id.
    EXPECT_EQ(parse_tutorial_id("  Actions \t"), TutorialId::Actions);
    EXPECT_EQ(parse_tutorial_id("AdvancedSelection"), TutorialId::AdvancedSelection);
    EXPECT_EQ(parse_tutorial_id("tokensystem"), std::nullopt);
    EXPECT_EQ(parse_tutorial_id(""), std::nullopt);

    TempFolder tmp;
    const fs::path file = tmp.path() / "progress.txt";
    // This covers a padded name, a CRLF line, a wrong-case name, a duplicate and a last line
    // without a newline. The set drops the duplicate, and load_from reads these lines with no
    // header line first.
    write_file(file, "  Actions  \nTokenSystem\r\ntokensystem\nTokenSystem\nGettingStarted");
    EXPECT_EQ(TutorialProgress::load_from(file).completed,
              (std::set<TutorialId>{TutorialId::GettingStarted, TutorialId::Actions,
                                    TutorialId::TokenSystem}));
}

// Reads and writes under a temporary HOME, restoring the real one afterwards.
class ProgressFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME may be unset; saved_home_ then stays empty, so TearDown unsets HOME again instead
        // of setting an empty value.
        if (const char* home = std::getenv("HOME")) saved_home_ = home;
        ::setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_home_) {
            ::setenv("HOME", saved_home_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // This is the path TutorialProgress::file_path() is expected to build from HOME.
    fs::path file() const { return home_.path() / ".lexorb" / "tutorial_progress.txt"; }

    TempFolder home_;
    std::optional<std::string> saved_home_;
};

TEST_F(ProgressFileTest, SavedProgressReadsBackAndReplacesTheFileWhole) {
    EXPECT_EQ(TutorialProgress::file_path(), file());
    EXPECT_TRUE(TutorialProgress::load().completed.empty());  // no file: empty, silently

    TutorialProgress progress;
    progress.completed = {TutorialId::CameraControls, TutorialId::BasicSelection};
    // save_to returns a falsy value on success. The names are written after the header line in
    // std::set order, not in the order they were assigned.
    ASSERT_FALSE(progress.save_to(TutorialProgress::file_path()));
    EXPECT_EQ(testing::read_file(file()),
              std::string(PROGRESS_FILE_HEADER) + "\nBasicSelection\nCameraControls\n");
    EXPECT_EQ(TutorialProgress::load().completed, progress.completed);
    // Saving a smaller set must replace the file, so the two earlier names do not come back on
    // load.
    progress.completed = {TutorialId::LockDownRules};
    ASSERT_FALSE(progress.save_to(TutorialProgress::file_path()));
    EXPECT_EQ(TutorialProgress::load().completed, progress.completed);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file().parent_path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST_F(ProgressFileTest, BadFilesAreReportedOnceAndReadAsEmpty) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"another version",
         [](const fs::path& f) { write_file(f, "# lexorb tutorial progress 7\nActions\n"); },
         "written by another version"},
        {"not UTF-8", [](const fs::path& f) { write_file(f, "Actions\n\xff\xfe\n"); },
         "not UTF-8 text"},
        {"binary", [](const fs::path& f) { write_file(f, std::string("Actions\n\0\n", 10)); },
         "not UTF-8 text"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f); }, "not a regular file"},
        // Valid names all through, but far more than any progress file holds.
        {"too large",
         [](const fs::path& f) {
             std::string text(PROGRESS_FILE_HEADER);
             text += '\n';
             while (text.size() <= MAX_PROGRESS_FILE_BYTES) text += "Actions\n";
             write_file(f, text);
         },
         "larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no progress folder, so a file or folder from an earlier case
        // cannot leak into it.
        fs::remove_all(file().parent_path());
        c.make(file());
        // A snapshot of the bad file, compared after the load. A folder has no text, so it gets an
        // empty string.
        const std::string before = fs::is_regular_file(file()) ? testing::read_file(file()) : "";
        zelkor::log::Capture log;
        EXPECT_TRUE(TutorialProgress::load().completed.empty());
        // Exactly one record is allowed: a second warning or an extra info line would fail here.
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, zelkor::log::Level::Warn);
        EXPECT_TRUE(log.contains(c.reason)) << log.records()[0].message;
        // Refused, never repaired or replaced.
        if (fs::is_regular_file(file())) {
            EXPECT_EQ(testing::read_file(file()), before);
        }
    }
    // A file of exactly the limit is still read.
    std::string text(PROGRESS_FILE_HEADER);
    text += "\nTokenSystem\n";
    // The text is padded with spaces to one byte short of the limit, and the newline then makes it
    // exactly MAX_PROGRESS_FILE_BYTES. The padding forms a blank line that contributes no name.
    text.resize(MAX_PROGRESS_FILE_BYTES - 1, ' ');
    text += '\n';
    write_file(file(), text);
    EXPECT_EQ(TutorialProgress::load().completed, std::set<TutorialId>{TutorialId::TokenSystem});
}

TEST_F(ProgressFileTest, WithoutHomeTheWorkingFolderStandsIn) {
    ::unsetenv("HOME");
    EXPECT_EQ(TutorialProgress::file_path(), fs::path(".") / ".lexorb" / "tutorial_progress.txt");
    ::setenv("HOME", "/tmp/\xff", 1);
    EXPECT_EQ(TutorialProgress::file_path(), fs::path(".") / ".lexorb" / "tutorial_progress.txt");
}

}  // namespace
}  // namespace tessaglobe::app
