#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/tessaglobe_app/content/tests/csv_reader.h"
#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/platform/platform_runner.h"

// However the player quits (Ctrl+Q, closing the window, SIGINT, SIGTERM or SIGHUP, the application
// menu's Quit), a game with an action that was not saved is saved on the way out, where Done
// saves it. Played and ended for real: SDL events into the platform runner's loop.
namespace tessaglobe::app::testing {
namespace {

namespace fs = std::filesystem;
namespace platform = zelkor::canvas::platform;

// Forwards the runner's calls to the driver and lets the test act after each frame.
class Harness : public platform::App {
public:
    explicit Harness(zelkor::canvas::ViewTreeApp& driver) : driver(driver) {}
    void init(platform::ZelkorPlatform& p) override { driver.init(p); }
    void update(platform::ZelkorPlatform& p) override { driver.update(p); }
    void render(platform::ZelkorPlatform& p) override {
        driver.render(p);
        if (after_frame) after_frame(++frames);
    }
    zelkor::canvas::EventResult on_event(const zelkor::canvas::ViewEvent& e,
                                         platform::ZelkorPlatform& p) override {
        return driver.on_event(e, p);
    }
    void on_resize(std::uint32_t w, std::uint32_t h, platform::ZelkorPlatform& p) override {
        driver.on_resize(w, h, p);
    }
    bool should_exit() const override { return driver.should_exit() || frames > 400; }
    void on_loop_exit(const platform::LoopExit& exit) override { driver.on_loop_exit(exit); }

    zelkor::canvas::ViewTreeApp& driver;
    std::function<void(int)> after_frame;
    int frames = 0;
};

void push_key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

void push_mouse(Uint32 type, zelkor::canvas::Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(p.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
    }
    SDL_PushEvent(&e);
}

// A left-button drag over the cells, the pointer moving onto each in turn.
void push_drag(const TessaglobeContent& content, const std::vector<std::size_t>& cells) {
    push_mouse(SDL_MOUSEMOTION, project_cell(content, cells.front()));
    push_mouse(SDL_MOUSEBUTTONDOWN, project_cell(content, cells.front()));
    for (std::size_t cell : cells) push_mouse(SDL_MOUSEMOTION, project_cell(content, cell));
    push_mouse(SDL_MOUSEBUTTONUP, project_cell(content, cells.back()));
}

// What the window system sends when the player closes the window.
void close_window() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

std::vector<fs::path> saved_logs(const fs::path& home) {
    std::vector<fs::path> out;
    const fs::path folder = home / "Documents" / "Lexorb";
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv") out.push_back(entry.path());
    }
    return out;
}

class QuitSaves : public ::testing::Test {
protected:
    void SetUp() override {
        zelkor::canvas::init_system_colors();
        zelkor::canvas::initialize_reactive_bridge();
        (void)zelkor::canvas::theme::init_theme_system(
            zelkor::app_kit::create_tintora_theme("dark"));
    }

    // Runs the game in a real window: a drag over three tiles and S (a Swap Ends), then
    // `quit` once the action is in the log. Answers the loop's result and the game's status.
    int play_and_quit(const std::function<void()>& quit, std::string* out = nullptr) {
        int acted_at = 0;
        const int status = run_game(
            [&](const TessaglobeApp& game, int frame) {
                const TessaglobeContent& content = game.game_content;
                if (frame == 3) {
                    const auto chain = visible_chain(content, 3);
                    push_drag(content, chain);
                    push_key(SDL_KEYDOWN, SDL_SCANCODE_S);
                    push_key(SDL_KEYUP, SDL_SCANCODE_S);
                }
                if (acted_at == 0 && frame > 3 && !content.game_log.borrow()->entries.empty()) {
                    acted_at = frame;
                    quit();
                }
            },
            {}, out);
        EXPECT_GT(acted_at, 0) << "the Swap Ends never reached the game";
        return status;
    }

    // Runs the game in a real window, `capture` its lessons to record, calling `after_frame`
    // after every frame. Answers the game's exit status.
    int run_game(const std::function<void(const TessaglobeApp&, int)>& after_frame,
                 std::vector<std::string> capture = {}, std::string* out = nullptr) {
        auto owned = std::make_unique<TessaglobeApp>(
            TessaglobeContent::create(3, zelkor::base::Random::from_seed(21)));
        TessaglobeApp* game = owned.get();
        if (!capture.empty()) game->set_capture_queue(std::move(capture));
        zelkor::canvas::ViewTreeApp driver(std::move(owned));
        driver.set_dynamic_window_sizing(false);
        running_ = &driver;
        Harness harness(driver);
        harness.after_frame = [&](int frame) { after_frame(*game, frame); };
        platform::WindowConfig window;
        window.title = "quit test";
        window.width = 1000;
        window.height = 700;
        ::testing::internal::CaptureStdout();
        const auto ran = platform::run_app(harness, window);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (out) *out = printed;
        EXPECT_TRUE(ran);
        running_ = nullptr;
        return driver.exit_status();
    }

    // The middle of the Actions column's child at `index` (7 is Done, 9 is Play) in the window
    // of the game running now.
    zelkor::canvas::Point actions_button(std::size_t index) const {
        const zelkor::canvas::ViewTree& tree = *running_->tree();
        for (zelkor::canvas::ViewId id : views_under(tree, *tree.root())) {
            const auto* view = tree.get_view(id);
            if (!view || view->type_name() != "SceneGraphView") continue;
            const auto outer = tree.parent(*tree.parent(id));
            return centre_of(tree, tree.children(tree.children(*outer).back()).at(index));
        }
        ADD_FAILURE() << "no board in the window";
        return {};
    }

    // The game log saved under the temporary HOME: the one file there, holding the Swap Ends
    // alone. None after a failure.
    std::optional<fs::path> the_saved_swap() const {
        const auto logs = saved_logs(home_.path());
        if (logs.size() != 1) {
            ADD_FAILURE() << logs.size() << " game logs saved";
            return std::nullopt;
        }
        const auto rows = read_csv(read_file(logs[0]));
        if (!rows) {
            ADD_FAILURE() << rows.error();
            return std::nullopt;
        }
        if (rows->size() != 2 || rows->at(1).at(17) != "SwapEnds") {
            ADD_FAILURE() << "not the Swap Ends alone:\n" << read_file(logs[0]);
            return std::nullopt;
        }
        return logs[0];
    }

    TemporaryHome home_;
    zelkor::canvas::ViewTreeApp* running_ = nullptr;
};

TEST_F(QuitSaves, EveryWayOfQuittingSavesTheUnsavedGame) {
    struct Case {
        const char* what;
        std::function<void()> quit;
    };
    const Case cases[] = {
        {"Ctrl+Q",
         [] {
             push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
             push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
         }},
        {"the window closed", close_window},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
        {"SIGHUP (the terminal closed)", [] { std::raise(SIGHUP); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& file : saved_logs(home_.path())) fs::remove(file);
        std::string printed;
        // A game ended by its player, however, ends well.
        EXPECT_EQ(play_and_quit(c.quit, &printed), 0);
        const auto log = the_saved_swap();
        ASSERT_TRUE(log);
        // Logging shares standard output; the player's line stands on its own.
        EXPECT_NE(printed.find("\nGame log saved to: " + log->string() + "\n"), std::string::npos)
            << printed;
    }
}

// Done leaves the chain selected playable: a word played after it is in the log saved on
// quitting, after the one Done saved.
TEST_F(QuitSaves, AWordPlayedAfterDoneIsInTheLogSavedOnQuitting) {
    std::vector<std::size_t> chain;
    int ended_at = 0;
    int played_at = 0;
    const auto click = [](zelkor::canvas::Point at) {
        push_mouse(SDL_MOUSEMOTION, at);
        push_mouse(SDL_MOUSEBUTTONDOWN, at);
        push_mouse(SDL_MOUSEBUTTONUP, at);
    };
    std::string printed;
    const int status = run_game(
        [&](const TessaglobeApp& game, int frame) {
            const TessaglobeContent& content = game.game_content;
            if (frame == 3) {
                chain = visible_chain(content, 3);
                {
                    auto world = content.world.borrow_mut();
                    for (std::size_t i = 0; i < 3; ++i) {
                        world->set_letter(chain[i], TilePayload::letter(U"CAT"[i]));
                    }
                }
                push_drag(content, chain);
            }
            if (frame == 6) {
                EXPECT_EQ(content.selection.borrow()->path, chain);
                click(actions_button(7));  // Done
            }
            if (frame == 9) {
                push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
                push_key(SDL_KEYUP, SDL_SCANCODE_RETURN);
            }
            if (ended_at == 0 && frame > 9 && game.handlers()->ui().game_over.get()) {
                ended_at = frame;
                click(actions_button(9));  // Play
            }
            if (ended_at > 0 && played_at == 0 && content.game.borrow()->words_played == 1) {
                played_at = frame;
                push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
                push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
            }
        },
        {}, &printed);
    EXPECT_EQ(status, 0);
    ASSERT_GT(ended_at, 0) << "Done was never confirmed";
    ASSERT_GT(played_at, 0) << "the word was never played after Done";
    // The file saved on quitting is the later one (or Done's, written again within the second).
    auto logs = saved_logs(home_.path());
    ASSERT_FALSE(logs.empty());
    std::sort(logs.begin(), logs.end());
    EXPECT_NE(printed.find("Game log saved to: " + logs.back().string() + "\n"), std::string::npos)
        << printed;
    const auto rows = read_csv(read_file(logs.back()));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u) << read_file(logs.back());
    EXPECT_EQ(rows->at(1).at(2), "Word");
    EXPECT_EQ(rows->at(1).at(3), "CAT");
}

// Xlib ends the process with exit() when the display connection is lost (the X server stopped,
// the session ended): the game is saved on the way out all the same. In a process of its own,
// told the parent's temporary HOME, where the saved log is looked for afterwards.
TEST_F(QuitSaves, TheGameIsSavedWhenALibraryEndsTheProcessUnderTheLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process of its own runs this test again from the start: it keeps the value it was
    // given, and removes the HOME it made for itself (its exit() leaves it behind).
    ::setenv("QUIT_SAVES_HOME", home_.path().c_str(), 0);
    EXPECT_EXIT(
        {
            const fs::path parent_home = std::getenv("QUIT_SAVES_HOME");
            if (parent_home != home_.path()) fs::remove_all(home_.path());
            ::setenv("HOME", parent_home.c_str(), 1);
            play_and_quit([] { std::exit(1); });
        },
        ::testing::ExitedWithCode(1), "");
    ::unsetenv("QUIT_SAVES_HOME");
    EXPECT_TRUE(the_saved_swap());
}

// A game whose log cannot be saved on the way out is not lost silently: the program says so on
// standard error and ends with status 1, however the player quit.
TEST_F(QuitSaves, ALogThatCannotBeSavedOnQuittingEndsWithStatusOne) {
    // A file where the log's folder should go.
    write_file(home_.path() / "Documents", "not a folder");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the window closed", close_window},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
    };
    for (const auto& [what, quit] : cases) {
        SCOPED_TRACE(what);
        ::testing::internal::CaptureStderr();
        std::string printed;
        const int status = play_and_quit(quit, &printed);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_NE(errors.find("Failed to save the game log: "), std::string::npos) << errors;
        EXPECT_EQ(printed.find("Game log saved to:"), std::string::npos) << printed;
    }
}

// A capture that the player cuts short leaves nothing half-recorded beside the lessons, and the
// lesson that was being recorded keeps its earlier recording.
TEST_F(QuitSaves, ACaptureCutShortLeavesNoRecordingBehind) {
    const fs::path root = home_.path() / "lessons";
    struct TutorialDir {
        explicit TutorialDir(const fs::path& root) {
            ::setenv("LEXORB_TUTORIAL_DIR", root.c_str(), 1);
        }
        ~TutorialDir() { ::unsetenv("LEXORB_TUTORIAL_DIR"); }
    } const tutorial_dir(root);
    write_file(root / "camera_home" / "manifest.json", "the earlier recording");
    const auto recording_started = [&] {
        for (const auto& entry : fs::directory_iterator(root)) {
            if (entry.path().filename().string().starts_with(".camera_home.recording-") &&
                fs::exists(entry.path() / "frame_000.png")) {
                return true;
            }
        }
        return false;
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the window closed", close_window},
        {"SIGINT", [] { std::raise(SIGINT); }},
    };
    for (const auto& [what, quit] : cases) {
        SCOPED_TRACE(what);
        bool cut = false;
        const int status = run_game(
            [&](const TessaglobeApp&, int) {
                if (!cut && recording_started()) {
                    cut = true;
                    quit();
                }
            },
            {"camera_home"});
        ASSERT_TRUE(cut) << "the lesson never wrote a frame";
        EXPECT_NE(status, 0);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"camera_home"});
        EXPECT_EQ(read_file(root / "camera_home" / "manifest.json"), "the earlier recording");
    }
}

// A drag on the board held when the window loses the focus ends there: the system may hand the
// button's release to another window, and the board must not go on growing the chain after
// a pointer that no button holds. The drag's selection stays, as one undoable step.
TEST_F(QuitSaves, ADragHeldWhenTheWindowLosesTheFocusEndsThere) {
    std::vector<std::size_t> chain;
    std::vector<std::size_t> after;
    bool undoable = false;
    const int status = run_game([&](const TessaglobeApp& game, int frame) {
        const TessaglobeContent& content = game.game_content;
        if (frame == 3) {
            chain = visible_chain(content, 4);
            push_mouse(SDL_MOUSEMOTION, project_cell(content, chain[0]));
            push_mouse(SDL_MOUSEBUTTONDOWN, project_cell(content, chain[0]));
            push_mouse(SDL_MOUSEMOTION, project_cell(content, chain[1]));
            SDL_Event lost{};
            lost.type = SDL_WINDOWEVENT;
            lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&lost);
            push_mouse(SDL_MOUSEMOTION, project_cell(content, chain[2]));
            push_mouse(SDL_MOUSEMOTION, project_cell(content, chain[3]));
        }
        if (frame == 6) {
            after = content.selection.borrow()->path;
            undoable = content.history.borrow()->can_undo();
            close_window();
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(after, (std::vector<std::size_t>{chain[0], chain[1]}));
    EXPECT_TRUE(undoable);
}

// The application menu's Quit ends the program at once; the game is saved before it.
class MenuQuitSaves : public ShellGame {};

TEST_F(MenuQuitSaves, QuitFromTheApplicationMenuSavesTheUnsavedGameFirst) {
    const auto chain = visible_chain(content(), 3);
    press_left(tree, project_cell(content(), chain[0]));
    for (std::size_t cell : chain) {
        const auto p = project_cell(content(), cell);
        tree.handle_mouse_move(p.x, p.y);
    }
    release_left(tree);
    frame();
    key(zelkor::canvas::KeyCode::KeyS);
    ASSERT_EQ(content().game_log.borrow()->entries.size(), 1u);

    const auto bar = first_view_named("MenuBarView");
    ASSERT_TRUE(bar);
    click(state<zelkor::menu::MenuBarViewState>(*bar)->title_ids()[0]);
    ASSERT_EQ(popups().size(), 1u);
    const auto rows = tree.children(popups()[0]);
    ASSERT_EQ(rows.size(), 3u);  // About, a separator, Quit
    ::testing::internal::CaptureStdout();
    click(rows[2]);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(quits, std::vector<int>{0});
    const auto logs = saved_logs(home_.path());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(printed.find("Game log saved to: " + logs[0].string() + "\n"), std::string::npos)
        << printed;
}

}  // namespace
}  // namespace tessaglobe::app::testing
