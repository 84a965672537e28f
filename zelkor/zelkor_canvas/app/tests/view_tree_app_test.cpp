/*
 * Drives ViewTreeApp through platform::run_app and through direct calls to init, update, render,
 * on_event and on_resize. It checks window sizing, screenshot and SemOp runs, exits, idle frames,
 * pointer and touch input, input indicators, and the demo program run as a child process. Harness
 * sits between the runner and the driver, so a test can act after a numbered frame, force an exit,
 * or let the driver's needs_redraw decide whether frames continue. DemoDriver swaps the event
 * delivery hook to record what reaches the tree, which shows which keys pass through and which are
 * taken as chords. Several tests rely on an exit taking effect one frame after it is scheduled.
 */
#include "zelkor/zelkor_canvas/app/view_tree_app.h"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_base/tests/fresh_process.h"
#include "zelkor/zelkor_canvas/app/demo/demo_app.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/platform/native_platform.h"
#include "zelkor/zelkor_canvas/platform/platform_runner.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

namespace fs = std::filesystem;

// The cases imply default limits of 400 x 300 to 2560 x 1440. 300 x 200 is raised to the minimum,
// 3000 x 2000 is lowered to the maximum, and UINT32_MAX and 0 are each clamped on their own axis.
TEST(WindowSizing, ContentSizeIsClampedIntoTheLimits) {
    struct Case {
        std::uint32_t w, h, expected_w, expected_h;
    };
    const WindowSizingConfig sizing;
    for (const Case c : {Case{1200, 700, 1200, 700}, Case{300, 200, 400, 300},
                         Case{3000, 2000, 2560, 1440}, Case{UINT32_MAX, 0, 2560, 300}}) {
        EXPECT_EQ(sizing.calculate_window_size(c.w, c.h),
                  (std::pair<std::uint32_t, std::uint32_t>{c.expected_w, c.expected_h}));
    }
    // The extras are added to the content size: 500 + 100 = 600 and 400 + 50 = 450, both inside
    // the limits.
    WindowSizingConfig extra;
    extra.extra_width = 100;
    extra.extra_height = 50;
    EXPECT_EQ(extra.calculate_window_size(500, 400),
              (std::pair<std::uint32_t, std::uint32_t>{600, 450}));
}

// A minimum width of 3000 is above the default maximum of 2560 seen above; EXPECT_DEATH runs the
// call in a child process and expects it to stop with that message.
TEST(WindowSizingDeathTest, AMinimumAboveItsMaximumStops) {
    WindowSizingConfig broken;
    broken.min_width = 3000;
    EXPECT_DEATH(broken.calculate_window_size(10, 10), "minimum exceeds its maximum");
}

// Forwards the runner's calls to the driver and lets a test act after each frame.
class Harness : public platform::App {
public:
    // driver is held by reference, so a Harness must not outlive the ViewTreeApp it forwards to.
    explicit Harness(ViewTreeApp& driver) : driver(driver) {}
    void init(platform::ZelkorPlatform& p) override { driver.init(p); }
    void update(platform::ZelkorPlatform& p) override { driver.update(p); }
    void render(platform::ZelkorPlatform& p) override {
        driver.render(p);
        // frame_counter is read after render, so the callback receives the number of the frame
        // just drawn.
        if (after_frame) after_frame(driver.frame_counter());
    }
    EventResult on_event(const ViewEvent& e, platform::ZelkorPlatform& p) override {
        return driver.on_event(e, p);
    }
    void on_resize(std::uint32_t w, std::uint32_t h, platform::ZelkorPlatform& p) override {
        driver.on_resize(w, h, p);
    }
    // force_exit lets a test end a run that the driver would not end by itself.
    bool should_exit() const override { return driver.should_exit() || force_exit; }
    void on_loop_exit(const platform::LoopExit& exit) override { driver.on_loop_exit(exit); }
    // Most tests act after numbered frames, so frames go on unless the test lets the driver
    // decide.
    bool needs_redraw() override { return !idle_skips || driver.needs_redraw(); }

    ViewTreeApp& driver;
    std::function<void(std::uint64_t)> after_frame;
    bool force_exit = false;
    bool idle_skips = false;
};

// 640 x 480 is the size that the pixel positions and bounds checked below assume.
platform::WindowConfig demo_window() {
    platform::WindowConfig config;
    config.title = "driver test";
    config.width = 640;
    config.height = 480;
    return config;
}

// Only the type and scancode are set; the event joins SDL's queue and is read by the loop on its
// next poll.
void push_key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

class DemoDriver : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelkor_driver_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Dynamic sizing is off, so the window keeps demo_window's 640 x 480 instead of a size
        // derived from the content.
        driver.set_dynamic_window_sizing(false);
        FrameDriver::Hooks hooks = demo::demo_frame_hooks();
        // Events the driver passes on to the tree go through this hook and are recorded in
        // dispatched.
        hooks.deliver_event = [this](ViewTree&, const ViewEvent& e) { dispatched.push_back(e); };
        driver.with_frame_hooks(hooks);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    // Members are initialised in declaration order: folder, driver, dispatched.
    ViewTreeApp driver{std::make_unique<demo::DemoApp>()};
    std::vector<ViewEvent> dispatched;
};

TEST_F(DemoDriver, AScreenshotRunSavesTheFrameAndEndsAfterTheNextFrame) {
    const fs::path path = folder / "shots" / "demo.png";
    driver.with_screenshot(path.string());
    // The capture records log lines from this point on; the start-up lines are checked at the end.
    log::Capture capture;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    // Log lines share standard output with the confirmation; the confirmation is a line of its own.
    const std::string out = "\n" + testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nScreenshot saved to: " + path.string() + "\n"), std::string::npos) << out;
    EXPECT_EQ(driver.exit_status(), 0);
    // The first frame is presented before stable work may run: frame 2 runs the sequence's
    // screenshot step and captures the screenshot it queued, frame 3 completes the sequence and
    // takes its exit, and the run ends after the following frame.
    EXPECT_EQ(driver.frame_counter(), 4u);

    auto image = load_png(path);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 640u);
    ASSERT_EQ(image->height, 480u);
    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * 640 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Red at the top and blue at the bottom, including points 5 pixels from the top-left and 6
    // from the bottom-right corner; comparing as RGBA also checks that the read-back put red
    // first.
    EXPECT_EQ(pixel(320, 60), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(320, 420), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(634, 474), (std::array<int, 4>{0, 0, 255, 255}));

    // Timings vary between runs, so each line is matched by its fixed beginning only.
    for (const char* line :
         {"[ViewTreeApp] Initializing application", "[STARTUP] ImmediateRenderer::new took",
          "[DPI INIT] Physical: 640x480, Logical: "
          "640.0x480.0, Scale: 1.0",
          "[STARTUP] Step 1 (build tree structure) took", "[STARTUP] Step 3 (mount_all) took",
          "[STARTUP] Step 4 (flush structural effects) ran 0 effects in",
          "[STARTUP] Step 5 (measure intrinsic) took", "[STARTUP] build_view_tree total took",
          "[STARTUP] initial compute_layout took", "[STARTUP] ViewTreeApp init complete",
          "[STARTUP] render frame 1 took", "[ViewTreeApp] Capturing screenshot to: ",
          "[ViewTreeApp] Screenshot saved successfully"}) {
        EXPECT_TRUE(capture.contains(line)) << line;
    }
}

TEST_F(DemoDriver, ADelayedScreenshotWaitsWhileFramesGoOn) {
    const fs::path path = folder / "later.png";
    // The quarter-second delay means at least 250 ms must pass between the run's start and its
    // end.
    driver.with_delayed_screenshot(path.string(), 0.25f);
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    testing::internal::GetCapturedStdout();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // However slow the frames, the wait is not cut short and the run takes its four frames.
    EXPECT_GE(driver.frame_counter(), 4u);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DemoDriver, AScreenshotThatCannotBeSavedGivesAFailingStatus) {
    // With no extension the save fails, so the run must end with status 1 and leave the folder
    // empty.
    driver.with_screenshot((folder / "no_extension").string());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to save screenshot: "),
              std::string::npos);
    EXPECT_EQ(driver.exit_status(), 1);
    EXPECT_TRUE(fs::is_empty(folder));
}

// A SemOp sequence runs through the application's frames: its screenshot step is captured
// from a rendered frame, and the run then ends; a capture that fails ends it with status 1.
TEST_F(DemoDriver, ASemOpSequenceScreenshotIsCapturedAndEndsTheRun) {
    const fs::path path = folder / "sequence.png";
    // run() hands the sequence to the thread's runner before the app starts; the driver carries
    // out its steps during its own frames.
    SemOpSequence("scripted").screenshot(path.string()).exit_when_done().run();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(driver.exit_status(), 0);
}

TEST_F(DemoDriver, ASemOpSequenceWhoseCaptureFailsEndsWithAFailingStatus) {
    SemOpSequence("scripted").screenshot((folder / "no_extension").string()).exit_when_done().run();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver.exit_status(), 1);
    // Even though its capture failed, the sequence must not stay active for later tests.
    EXPECT_FALSE(has_active_sequence());
}

// A "zelkshot:PATH" step captures the window at four times its size with the view geometry;
// the frame on screen keeps its own theme.
TEST_F(DemoDriver, ASemOpSequenceZelkshotWritesTheArchive) {
    const fs::path path = folder / "deep" / "shot.zip";
    // The zelkshot command is executed on the root view; its parent folder "deep" does not exist
    // yet.
    SemOpSequence("scripted").execute("root", "zelkshot:" + path.string()).exit_when_done().run();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(driver.exit_status(), 0) << out;
    auto read = zelkshot::read_zelkshot(path);
    ASSERT_TRUE(read) << read.error().text() << out;
    // Four times 640 x 480 is 2560 x 1920.
    EXPECT_EQ(read->width, 640u * 4);
    EXPECT_EQ(read->height, 480u * 4);
    EXPECT_EQ(read->geometry["capture_mode"], "Full");
}

TEST_F(DemoDriver, AZelkshotThatCannotBeSavedFailsTheRun) {
    // taken.zip is a folder with something inside it, so no archive can be written at that path.
    fs::create_directories(folder / "taken.zip" / "x");
    SemOpSequence("scripted")
        .execute("root", "zelkshot:" + (folder / "taken.zip").string())
        .exit_when_done()
        .run();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(platform::run_app(driver, demo_window()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(driver.exit_status(), 1);
    // The zelkshot failure is reported on standard output with an "IO error: " prefix.
    EXPECT_NE(out.find("[ViewTreeApp] Failed to save zelkshot: IO error: "), std::string::npos);
}

// A screenshot run that ends before its screenshot (a signal during the delay, a closed
// window) says what it did not write and never ends with status 0.
TEST_F(DemoDriver, AScreenshotRunCutShortSaysSoAndFails) {
    struct Case {
        const char* what;
        std::function<void()> end;
        int status;
        const char* reason;
    };
    // 130 and 143 are 128 plus SIGINT's number 2 and SIGTERM's number 15, the shell's convention
    // for a run ended by a signal; a closed window gives 1.
    const Case cases[] = {
        {"SIGINT", [] { std::raise(SIGINT); }, 130, "(SIGINT)"},
        {"SIGTERM", [] { std::raise(SIGTERM); }, 143, "(SIGTERM)"},
        {"closed",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         },
         1, "(the window was closed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Its own process: the unfinished sequence stays behind in the thread's runner.
        testing_support::in_fresh_process([&] {
            ViewTreeApp fresh(std::make_unique<demo::DemoApp>());
            fresh.set_dynamic_window_sizing(false);
            fresh.with_frame_hooks(demo::demo_frame_hooks());
            const fs::path shot = folder / fmt::format("{}.png", c.what);
            // A 600-second delay is far longer than the run, so only the end action can stop it
            // before the screenshot.
            fresh.with_delayed_screenshot(shot.string(), 600.0f);
            Harness harness(fresh);
            harness.after_frame = [&](std::uint64_t frame) {
                // The end action fires after frame 2; forcing an exit after frame 50 is a
                // fallback, and the frame count under 10 shows the end came from the action.
                if (frame == 2) c.end();
                if (frame > 50) harness.force_exit = true;
            };
            log::Capture capture;
            ASSERT_TRUE(platform::run_app(harness, demo_window()));
            EXPECT_LT(fresh.frame_counter(), 10u);
            EXPECT_EQ(fresh.exit_status(), c.status);
            EXPECT_TRUE(capture.contains(fmt::format(
                "[ViewTreeApp] Run ended before the screenshot was taken {}: {} was not written",
                c.reason, shot.string())));
            EXPECT_FALSE(fs::exists(shot));
        });
    }
}

TEST_F(DemoDriver, ChordQuitEndsTheLoopAfterTheNextFrame) {
    Harness harness(driver);
    harness.after_frame = [&](std::uint64_t frame) {
        if (frame == 2) {
            // A, pressed and released, is an ordinary key and reaches the tree. Left Ctrl is held
            // with no key-up while Q is pressed, which forms the quit chord.
            push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
            push_key(SDL_KEYUP, SDL_SCANCODE_A);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
        }
        if (frame > 20) harness.force_exit = true;
    };
    log::Capture capture;
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    EXPECT_TRUE(capture.contains("[ViewTreeApp] QUIT command detected, scheduling exit"));
    // The chord is handled while the counter still reads 2, so the exit is recorded at frame 2 and
    // the loop ends once frame 3 is drawn.
    EXPECT_EQ(driver.exit_at_frame(), std::optional<std::uint64_t>(2));
    EXPECT_EQ(driver.frame_counter(), 3u);
    // The plain key reached the tree; the quit chord did not.
    ASSERT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(std::get<view_event::KeyDown>(dispatched[0]).key, KeyCode::KeyA);
    EXPECT_TRUE(std::holds_alternative<view_event::KeyUp>(dispatched[1]));
}

TEST_F(DemoDriver, AnExitActionEndsTheLoopAfterTheFollowingFrame) {
    Harness harness(driver);
    harness.after_frame = [&](std::uint64_t frame) {
        if (frame == 2) queue_stable_action({StableAction::Exit{}});
        if (frame > 20) harness.force_exit = true;
    };
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    // Frame 3's stable work takes the exit and the loop ends after frame 4; the application's
    // count is its frame driver's.
    EXPECT_EQ(driver.exit_at_frame(), std::optional<std::uint64_t>(4));
    EXPECT_EQ(driver.frame_counter(), 4u);
    // The application's frame count and its frame driver's frame number must agree.
    EXPECT_EQ(driver.frame_driver()->frame_number(), 4u);
}

// A resize only records the new viewport; the tree is laid out at it by the next frame.
TEST_F(DemoDriver, AResizeIsLaidOutByTheNextFramesLayoutStep) {
    // Direct-call tests set up SDL video, the window and the platform themselves, since no runner
    // does it for them.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    platform::NativePlatform platform;
    platform.create_window(demo_window());
    ASSERT_TRUE(platform.open_window());
    driver.init(platform);
    driver.update(platform);
    driver.render(platform);
    const ViewId root = *driver.tree()->root();
    EXPECT_EQ(driver.tree()->get_bounds(root), (Rect{0, 0, 640, 480}));
    // Neither on_resize nor the update after it changes the root's bounds; only render's layout
    // step applies 320 x 240.
    driver.on_resize(320, 240, platform);
    driver.update(platform);
    EXPECT_EQ(driver.tree()->get_bounds(root), (Rect{0, 0, 640, 480}));
    driver.render(platform);
    EXPECT_EQ(driver.tree()->get_bounds(root), (Rect{0, 0, 320, 240}));
}

TEST_F(DemoDriver, AnotherBoundChordIsOfferedToTheTreeAsACommand) {
    std::vector<std::string> commands;
    FrameDriver::Hooks hooks = demo::demo_frame_hooks();
    // Only undo reports Handled; copy returns NotHandled, so its key goes on to the tree.
    hooks.dispatch_command = [&](ViewTree&, CommandId id) {
        commands.emplace_back(id.text());
        return id == command_ids::EDIT_UNDO ? EventResult::Handled : EventResult::NotHandled;
    };
    hooks.deliver_event = [this](ViewTree&, const ViewEvent& e) { dispatched.push_back(e); };
    driver.with_frame_hooks(hooks);
    Harness harness(driver);
    harness.after_frame = [&](std::uint64_t frame) {
        if (frame == 1) {
            // Ctrl+Z is taken as a handled command, and Ctrl+C is offered and then passed on. Ctrl
            // on its own is not dispatched, so dispatched ends up holding only the C key-down.
            push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_C);
        }
        if (frame == 3) harness.force_exit = true;
    };
    log::Capture capture;
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    EXPECT_EQ(commands, (std::vector<std::string>{"edit.undo", "edit.copy"}));
    EXPECT_TRUE(capture.contains("[ViewTreeApp] Command edit.undo handled"));
    // The unhandled copy chord goes on to the tree.
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(std::get<view_event::KeyDown>(dispatched[0]).key, KeyCode::KeyC);
}

TEST_F(DemoDriver, AChangedMultisamplingLevelIsAppliedBeforeTheNextFrame) {
    // No views read the signal here; the bridge's hooks are only needed to accept the write.
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
    // Starts the multisampling level at X4; level is the handle whose writes the driver should
    // notice.
    auto level = init_msaa_system_with_level(MsaaLevel::X4);
    ViewTreeApp fresh(std::make_unique<demo::DemoApp>());
    fresh.with_frame_hooks(demo::demo_frame_hooks());
    Harness harness(fresh);
    harness.after_frame = [&](std::uint64_t frame) {
        // The level changes after frame 2 and must be logged as X4 -> Off before the next frame
        // draws.
        if (frame == 2) level.set(MsaaLevel::Off);
        if (frame == 4) harness.force_exit = true;
    };
    log::Capture capture;
    // frame_stats outlives this test, so the count is compared as a difference: exactly four
    // frames ran, and none is left open.
    const std::uint64_t frames_before = frame_stats().frame_count;
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    EXPECT_TRUE(capture.contains("[ViewTreeApp] MSAA level changed: X4 -> Off"));
    EXPECT_EQ(frame_stats().frame_count - frames_before, 4u);
    EXPECT_FALSE(frame_stats().frame_start.has_value());
}

TEST_F(DemoDriver, ClosingTheWindowEndsTheLoopNormally) {
    Harness harness(driver);
    harness.after_frame = [&](std::uint64_t frame) {
        if (frame == 2) {
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            // The close event targets the window that holds the current GL context; the loop ends
            // before a third frame, and exit_status stays 0.
            close.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            SDL_PushEvent(&close);
        }
    };
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    EXPECT_EQ(driver.frame_counter(), 2u);
    EXPECT_EQ(driver.exit_status(), 0);
}

TEST_F(DemoDriver, AFrameWithoutARenderTargetIsSkippedAndTheNextOneDrawn) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    platform::NativePlatform platform;
    platform.create_window(demo_window());
    ASSERT_TRUE(platform.open_window());
    driver.init(platform);
    log::Capture capture;
    // The next request for a render target fails with Timeout. That frame still counts as 1 but is
    // not presented, and the following render presents normally.
    platform.inject_surface_error(platform::SurfaceError::Timeout);
    driver.render(platform);
    EXPECT_TRUE(capture.contains(log::Level::Error, "Failed to get render target: Timeout"));
    EXPECT_EQ(driver.frame_counter(), 1u);
    EXPECT_FALSE(driver.first_frame_presented());
    driver.render(platform);
    EXPECT_TRUE(driver.first_frame_presented());
}

// ---- Idle frames ----

TEST_F(DemoDriver, AnIdleTreeWantsNoFrameUntilSomethingChanges) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    platform::NativePlatform platform;
    platform.create_window(demo_window());
    ASSERT_TRUE(platform.open_window());
    driver.init(platform);
    // Draws while the driver wants frames; a tree that never settles fails the test.
    const auto settle = [&] {
        for (int frames = 0; frames < 10; ++frames) {
            if (!driver.needs_redraw()) return true;
            driver.update(platform);
            driver.render(platform);
        }
        return false;
    };
    EXPECT_TRUE(driver.needs_redraw()) << "before the first frame";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(driver.first_frame_presented());

    // Setting up the multisampling system may itself want a frame, so the tree is settled again
    // before the cases start.
    auto level = init_msaa_system_with_level(MsaaLevel::X4);
    ASSERT_TRUE(settle());
    auto watched = reactive::create_signal(0);
    // The effect reads watched, so setting watched has a dependent and ought to ask for a frame.
    auto effect = reactive::create_effect_with_kind([watched] { (void)watched.get(); });
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"key press", [&] { driver.on_event(view_event::KeyDown{{KeyCode::KeyA}}, platform); }},
        {"resize", [&] { driver.on_resize(640, 480, platform); }},
        {"global repaint", [] { base::request_global_repaint(); }},
        {"animation frame", [] { base::request_animation_frame(); }},
        {"animation frame that is due",
         [] { base::request_animation_frame_at(std::chrono::steady_clock::now()); }},
        {"signal with a dependent", [&] { watched.set(watched.get_untracked() + 1); }},
        {"queued command", [] { dispatch_command(command_ids::EDIT_UNDO); }},
        {"layout request", [&] { driver.frame_driver()->request_layout(); }},
        {"multisampling level", [&] { level.set(MsaaLevel::Off); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(driver.needs_redraw()) << c.name;
        EXPECT_TRUE(settle()) << c.name;
    }
    // A frame asked for at a later instant is not wanted before it.
    base::request_animation_frame_at(std::chrono::steady_clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(driver.needs_redraw());
    (void)base::take_animation_frame_request(std::chrono::steady_clock::time_point::max());
    reactive::dispose_effect(effect);
    level.set(MsaaLevel::X4);
}

// Waits until no frame was drawn for a while; false when frames never stop.
bool wait_until_quiet(const std::atomic<std::uint32_t>& frames) {
    // Polls every 20 ms for up to 60 s; it reports quiet only after 400 ms with no new frame, and
    // a count of 0 counts as not started yet.
    std::uint32_t seen = frames;
    auto still_since = std::chrono::steady_clock::now();
    for (const auto end = still_since + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (frames != seen || seen == 0) {
            seen = frames;
            still_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - still_since >
                   std::chrono::milliseconds(400)) {
            return true;
        }
    }
    return false;
}

// Waits until a frame after frame `before` is drawn; false when none comes within a minute.
bool wait_for_frame_after(const std::atomic<std::uint32_t>& frames, std::uint32_t before) {
    // 3000 polls of 20 ms each make the one-minute limit.
    for (int i = 0; i < 3000 && frames == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return frames > before;
}

// Runs the harness's loop while `drive` runs on another thread, then quits the loop; whether
// the loop ran.
bool run_while(Harness& harness, const std::function<void()>& drive) {
    // The loop runs on this thread, and drive runs on the helper thread; once drive returns, an
    // SDL_QUIT event ends the loop, and join waits for the helper.
    std::thread driver_thread([&] {
        drive();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const bool ran = static_cast<bool>(platform::run_app(harness, demo_window()));
    driver_thread.join();
    return ran;
}

TEST_F(DemoDriver, TheLoopSleepsWhileIdleAndDrawsAgainOnInput) {
    Harness harness(driver);
    // idle_skips hands the decision to the driver's needs_redraw, so the loop can sleep once the
    // tree settles.
    harness.idle_skips = true;
    std::atomic<std::uint32_t> frames{0};
    // frames is atomic because the loop thread writes it while the helper thread reads it.
    harness.after_frame = [&](std::uint32_t frame) { frames = frame; };
    const auto quiet = [&] { return wait_until_quiet(frames); };
    bool idle = false;
    bool redrew = false;
    bool idle_again = false;
    EXPECT_TRUE(run_while(harness, [&] {
        idle = quiet();
        const std::uint32_t before = frames;
        push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
        redrew = wait_for_frame_after(frames, before);
        idle_again = quiet();
    }));
    EXPECT_TRUE(idle) << "frames never stopped";
    EXPECT_TRUE(redrew) << "a key press drew no frame";
    EXPECT_TRUE(idle_again) << "frames never stopped after the key press";
    // Only the key-down was pushed, so exactly one event reaches the tree.
    ASSERT_EQ(dispatched.size(), 1u);
}

// Another thread asks for a frame at a later instant (as a clock asks for its next second): the
// sleeping loop draws it then, not before, and sleeps again.
TEST_F(DemoDriver, TheIdleLoopDrawsAFrameAskedForAtALaterInstantThenAndNotBefore) {
    using Clock = std::chrono::steady_clock;
    Harness harness(driver);
    harness.idle_skips = true;
    std::atomic<std::uint32_t> frames{0};
    // The time of the last drawn frame is stored as a tick count, so it can live in an atomic.
    std::atomic<Clock::rep> drawn_at{0};
    harness.after_frame = [&](std::uint32_t frame) {
        frames = frame;
        drawn_at = Clock::now().time_since_epoch().count();
    };
    bool idle = false;
    bool drew = false;
    bool idle_again = false;
    Clock::time_point due;
    EXPECT_TRUE(run_while(harness, [&] {
        idle = wait_until_quiet(frames);
        const std::uint32_t before = frames;
        due = Clock::now() + std::chrono::milliseconds(300);
        base::request_animation_frame_at(due);
        drew = wait_for_frame_after(frames, before);
        idle_again = wait_until_quiet(frames);
    }));
    EXPECT_TRUE(idle) << "frames never stopped";
    ASSERT_TRUE(drew) << "the frame asked for was never drawn";
    // The frame must have been drawn at or after its due time, and not earlier when something else
    // woke the loop.
    EXPECT_GE(Clock::time_point(Clock::duration(drawn_at.load())), due) << "drawn too early";
    EXPECT_TRUE(idle_again) << "frames never stopped after the timed frame";
    // Once drawn, the timed request leaves no deadline pending.
    EXPECT_FALSE(base::next_animation_frame_deadline());
}

// ---- Pointer input ----

// Two pads side by side that write down the presses, releases and clicks they receive, with
// their local positions.
class PadState : public ViewState {
public:
    PadState(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent& event, ViewContext&) override {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                // Only mouse-button events are written down, with the pad's name, the event's kind
                // and its local x and y to one decimal place.
                const char* kind = std::is_same_v<E, view_event::MouseDown> ? "MouseDown"
                                   : std::is_same_v<E, view_event::MouseUp> ? "MouseUp"
                                   : std::is_same_v<E, view_event::Click>   ? "Click"
                                                                            : nullptr;
                if constexpr (std::is_base_of_v<view_event::MouseButtonEvent, E>) {
                    log_->push_back(fmt::format("{} {} {:.1f} {:.1f}", name_, kind, e.x, e.y));
                }
            },
            event);
        // A pad reports Handled for each event it receives.
        return EventResult::Handled;
    }
    void record_render_ops(PaintContext&) override {}

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

class Pad : public View {
public:
    Pad(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<PadState>(name_, log_);
    }
    std::string_view type_name() const override { return "Pad"; }
    // Both pads grow equally and so split the row between them.
    float flex_grow() const override { return 1.0f; }
    EventConfig event_config() const override {
        EventConfig config;
        // The mouse mask must be set for the pad to receive mouse events.
        config.mask.mouse = true;
        return config;
    }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

// In a 640 x 480 window: the left pad spans x 0..316, the right one 324..640, both the full
// height.
class PadsApp : public ViewApp {
public:
    explicit PadsApp(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    ViewId build_view(ViewTree& tree) override {
        const ViewId root = tree.create_view(
            std::make_unique<demo::ColorBox>(demo::GREY, 1.0f, FlexDirection::Row));
        tree.create_child_view(root, std::make_unique<Pad>("left", log_));
        tree.create_child_view(root, std::make_unique<Pad>("right", log_));
        return root;
    }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

class PadsDriver : public ::testing::Test {
protected:
    PadsDriver() { driver.set_dynamic_window_sizing(false); }
    // seen is declared before driver, so it exists when the driver's PadsApp is given a copy of
    // it.
    std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
    ViewTreeApp driver{std::make_unique<PadsApp>(seen)};
};

// Finger coordinates are fractions of the window: 0.75 of 640 is 480, and 0.5 of 480 is 240.
void push_finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    SDL_PushEvent(&e);
}

TEST_F(PadsDriver, ATouchTapWithNoMoveBeforeItPressesWhatIsUnderTheFinger) {
    Harness harness(driver);
    harness.after_frame = [&](std::uint32_t frame) {
        // The pointer is still at the window's corner, over the left pad.
        if (frame == 2) {
            push_finger(SDL_FINGERDOWN, 0.75f, 0.5f);
            push_finger(SDL_FINGERUP, 0.75f, 0.5f);
        }
        if (frame == 4) harness.force_exit = true;
    };
    log::Capture capture;
    ASSERT_TRUE(platform::run_app(harness, demo_window()));
    // 480 - 324 = 156 across the right pad; the platform's tap click is the tree's own.
    EXPECT_EQ(*seen,
              (std::vector<std::string>{"right MouseDown 156.0 240.0", "right MouseUp 156.0 240.0",
                                        "right Click 156.0 240.0"}));
    // The mismatch is logged because no move preceded the press, yet the press still goes to the
    // right pad under the finger.
    EXPECT_TRUE(capture.contains(
        log::Level::Error,
        "[COORD MISMATCH] MouseDown coords (480.0, 240.0) != last_mouse_pos (0.0, 0.0)"));
}

TEST_F(PadsDriver, APressAwayFromTheLastMovePositionIsLoggedAndStillGoesWhereItHappened) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    platform::NativePlatform platform;
    platform.create_window(demo_window());
    ASSERT_TRUE(platform.open_window());
    driver.init(platform);
    struct Case {
        float dx, dy;
        bool logged;
    };
    // Offsets of 0.4 are not logged and offsets of 0.6 are, so the threshold lies between them; in
    // each case the press is delivered where it happened.
    for (const Case c : {Case{0.4f, 0.0f, false}, Case{0.0f, -0.4f, false}, Case{0.6f, 0.0f, true},
                         Case{0.0f, -0.6f, true}}) {
        seen->clear();
        log::Capture capture;
        driver.on_event(view_event::MouseMove{100.0f, 100.0f}, platform);
        const float x = 100.0f + c.dx, y = 100.0f + c.dy;
        driver.on_event(view_event::MouseDown{{MouseButton::left(), x, y}}, platform);
        driver.on_event(view_event::MouseUp{{MouseButton::left(), x, y}}, platform);
        EXPECT_EQ(capture.contains(log::Level::Error, "[COORD MISMATCH]"), c.logged)
            << c.dx << " " << c.dy;
        ASSERT_FALSE(seen->empty());
        EXPECT_EQ(seen->front(), fmt::format("left MouseDown {:.1f} {:.1f}", x, y));
        // The tree's mouse position follows the press, not the earlier move.
        EXPECT_EQ(driver.tree()->mouse_position().x, x);
    }
    log::Capture capture;
    driver.on_event(view_event::MouseMove{100.0f, 100.0f}, platform);
    // 400.6 falls in the right pad (324..640), 76.6 from its left edge, even though the last move
    // was over the left pad.
    driver.on_event(view_event::MouseDown{{MouseButton::left(), 400.6f, 50.0f}}, platform);
    EXPECT_TRUE(capture.contains(
        log::Level::Error,
        "[COORD MISMATCH] MouseDown coords (400.6, 50.0) != last_mouse_pos (100.0, 100.0)"));
    EXPECT_EQ(seen->back(), "right MouseDown 76.6 50.0");
}

// ---- Input indicators ----

// Forwards to the GPU renderer and counts, frame by frame, the texts recorded into it; the demo
// paints no text, so any text comes from the indicators (modifier bar and badges).
class TextCountingRenderer : public FrameRenderer {
public:
    // texts_ is a reference, so the vector must outlive the renderer. The other calls forward to
    // the wrapped renderer unchanged.
    TextCountingRenderer(std::unique_ptr<FrameRenderer> inner, std::vector<std::size_t>& texts)
        : inner_(std::move(inner)), texts_(texts) {}
    ImmediateRenderer& recorder() override { return inner_->recorder(); }
    void set_msaa_level(MsaaLevel level) override { inner_->set_msaa_level(level); }
    void update_surface_size(std::uint32_t w, std::uint32_t h) override {
        inner_->update_surface_size(w, h);
    }
    void set_logical_viewport_size(float w, float h) override {
        inner_->set_logical_viewport_size(w, h);
    }
    void set_dpi_scale(float scale) override { inner_->set_dpi_scale(scale); }
    void set_clear_color(Color color) override { inner_->set_clear_color(color); }
    void render_frame(gpu::CommandEncoder& encoder,
                      const std::shared_ptr<gpu::Texture>& surface) override {
        std::size_t texts = 0;
        // The DrawText commands are counted from the recorder before the frame is handed to the
        // wrapped renderer, giving one entry per frame.
        for (const RenderCommand& c : inner_->recorder().commands()) {
            if (std::holds_alternative<commands::DrawText>(c)) ++texts;
        }
        texts_.push_back(texts);
        inner_->render_frame(encoder, surface);
    }

private:
    std::unique_ptr<FrameRenderer> inner_;
    std::vector<std::size_t>& texts_;
};

struct IndicatorRun {
    std::vector<std::size_t> texts_per_frame;
    std::vector<std::pair<ViewId, Layer>> floating;
    std::vector<std::string> badges;
};

// Runs four frames, pressing K after the first; the indicators' clock stands still, so a
// badge never fades during the run.
IndicatorRun run_with_key_press(ViewTreeApp& driver, bool indicators) {
    IndicatorRun run;
    driver.with_renderer_factory(
        [&run](std::shared_ptr<gpu::Device> device, gpu::TextureFormat format) {
            return std::make_unique<TextCountingRenderer>(make_gpu_frame_renderer(device, format),
                                                          run.texts_per_frame);
        });
    // The indicators' clock always returns the same Instant, so a badge never ages.
    if (indicators) driver.with_input_indicators(InputIndicatorConfig{}, [] { return Instant{}; });
    Harness harness(driver);
    // K is pressed after frame 1; the floating views are read after frame 4, just before the
    // forced exit.
    harness.after_frame = [&](std::uint64_t frame) {
        if (frame == 1) {
            push_key(SDL_KEYDOWN, SDL_SCANCODE_K);
            push_key(SDL_KEYUP, SDL_SCANCODE_K);
        }
        if (frame == 4) {
            run.floating = driver.tree()->get_floating_views();
            harness.force_exit = true;
        }
    };
    EXPECT_TRUE(platform::run_app(harness, demo_window()));
    // The notifications are read after the run, while the driver still holds its indicator
    // manager.
    if (driver.input_indicators()) {
        for (const Notification& n : driver.input_indicators()->notifications()) {
            run.badges.push_back(n.label());
        }
    }
    return run;
}

TEST_F(DemoDriver, WithInputIndicatorsAKeyPressShowsABadgeOnTopOfTheFrame) {
    const IndicatorRun run = run_with_key_press(driver, true);
    EXPECT_EQ(run.badges, (std::vector<std::string>{"K"}));
    // One overlay, on the indicators' layer, whatever the frames in between did.
    ASSERT_EQ(run.floating.size(), 1u);
    EXPECT_EQ(run.floating[0].second, Layer::InputIndicator);
    // The first frame shows the modifier bar only; after the press the badge's text is added.
    ASSERT_EQ(run.texts_per_frame.size(), 4u);
    EXPECT_GT(run.texts_per_frame[0], 0u);
    EXPECT_EQ(run.texts_per_frame[3], run.texts_per_frame[0] + 1);
    // The indicators only look: the key still reaches the tree.
    ASSERT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(std::get<view_event::KeyDown>(dispatched[0]).key, KeyCode::KeyK);
}

TEST_F(DemoDriver, WithInputIndicatorsTheTreesOwnPaintingDrawsTheOverlay) {
    // A fresh driver with the default frame hooks, so the overlay is drawn by the tree's own
    // painting rather than the demo's.
    ViewTreeApp fresh(std::make_unique<demo::DemoApp>());
    fresh.set_dynamic_window_sizing(false);
    const IndicatorRun run = run_with_key_press(fresh, true);
    EXPECT_EQ(run.badges, (std::vector<std::string>{"K"}));
    ASSERT_EQ(run.texts_per_frame.size(), 4u);
    EXPECT_GT(run.texts_per_frame[0], 0u);
    EXPECT_EQ(run.texts_per_frame[3], run.texts_per_frame[0] + 1);
}

// The indicators cover the window at its new size from the frame after a resize on, with no
// click or key needed to move them to the new corners.
TEST_F(DemoDriver, WithInputIndicatorsTheOverlayFollowsAResize) {
    driver.with_input_indicators(InputIndicatorConfig{}, [] { return Instant{}; });
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    platform::NativePlatform platform;
    platform.create_window(demo_window());
    ASSERT_TRUE(platform.open_window());
    driver.init(platform);
    for (int i = 0; i < 2; ++i) {
        driver.update(platform);
        driver.render(platform);
    }
    const auto overlay = [&] {
        const auto floating = driver.tree()->get_floating_views();
        EXPECT_EQ(floating.size(), 1u);
        return floating.empty() ? std::optional<Rect>()
                                : driver.tree()->get_bounds(floating[0].first);
    };
    // The overlay covers the whole 640 x 480 window, and after each resize it covers the new size
    // from the next frame on.
    EXPECT_EQ(overlay(), (Rect{0, 0, 640, 480}));
    for (const auto& [w, h] : {std::pair{900u, 700u}, std::pair{320u, 240u}}) {
        driver.on_resize(w, h, platform);
        driver.update(platform);
        driver.render(platform);
        EXPECT_EQ(overlay(), (Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}));
    }
}

TEST_F(DemoDriver, WithoutInputIndicatorsNothingIsAdded) {
    // Switches left on by an earlier run must not matter: without the manager there is no
    // overlay.
    init_input_indicator_system();
    const IndicatorRun run = run_with_key_press(driver, false);
    EXPECT_EQ(driver.input_indicators(), nullptr);
    EXPECT_TRUE(run.floating.empty());
    // No text is drawn on any of the four frames.
    EXPECT_EQ(run.texts_per_frame, (std::vector<std::size_t>{0, 0, 0, 0}));
    ASSERT_EQ(dispatched.size(), 2u);
}

// ---- The demo program, as a user runs it ----

struct DemoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the demo binary through the shell under SDL's offscreen driver, with its output sent to
// files in a scratch folder; the environment string is prefixed to the command, so its variables
// apply to that run only. The status is -1 if no folder could be made or the program did not exit
// normally.
DemoRun run_demo(const std::string& arguments, const std::string& environment = "") {
    char pattern[] = "/tmp/zelkor_demo_run_XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const fs::path dir = pattern;
    const std::string command = environment + " SDL_VIDEODRIVER=offscreen " +
                                ZELKOR_SHELL_DEMO_PATH + " " + arguments + " >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(command.c_str());
    DemoRun run;
    // WIFEXITED is false when the program was ended by a signal; such a run reports -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream out, err;
    out << std::ifstream(dir / "out").rdbuf();
    err << std::ifstream(dir / "err").rdbuf();
    run.out = out.str();
    run.err = err.str();
    fs::remove_all(dir);
    return run;
}

TEST_F(DemoDriver, TheDemoProgramTakesAScreenshotOfItsWindow) {
    const fs::path path = folder / "cli.png";
    const DemoRun run = run_demo("--screenshot " + path.string());
    EXPECT_EQ(run.status, 0) << run.err;
    // Prefixing a newline lets the confirmation match even as the first line of output.
    EXPECT_NE(("\n" + run.out).find("\nScreenshot saved to: " + path.string() + "\n"),
              std::string::npos)
        << run.out;
    auto image = load_png(path);
    ASSERT_TRUE(image);
    // The program opens its own 1500 x 900 window, not demo_window's size.
    EXPECT_EQ(image->width, 1500u);
    EXPECT_EQ(image->height, 900u);
}

TEST_F(DemoDriver, TheDemoProgramsFailuresEndWithTheirStatus) {
    // A path with no extension cannot be saved, so the run ends with status 1 and writes nothing.
    const DemoRun bad_path = run_demo("-s " + (folder / "shot").string());
    EXPECT_EQ(bad_path.status, 1);
    EXPECT_NE(bad_path.err.find("Failed to save screenshot: "), std::string::npos);
    EXPECT_TRUE(fs::is_empty(folder));

    // An infinite delay is refused as an argument error with status 2.
    const DemoRun bad_delay = run_demo("-s x.png --screenshot-delay inf");
    EXPECT_EQ(bad_delay.status, 2);

    // Pointing the EGL library at a missing file makes window creation fail, which is reported and
    // ends the run with status 1.
    const DemoRun no_window = run_demo("", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so");
    EXPECT_EQ(no_window.status, 1);
    const std::string no_window_text = no_window.out + no_window.err;
    EXPECT_NE(no_window_text.find("Application error: Window creation failed: "), std::string::npos)
        << no_window_text;

    const DemoRun version = run_demo("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zelkor_canvas 0.1.0\n");
}

TEST_F(DemoDriver, TheDemoProgramSaysWhichOptionsItLeavesUndone) {
    const fs::path path = folder / "asked.png";
    // Options meant for other applications, plus a misspelt "--screenshot-dealy", surround a valid
    // screenshot request.
    const DemoRun asked = run_demo(
        "--semop select_index:1 --sequence '@Button|click' "
        "--specimen TypedInput --dimensions a=b -s " +
        path.string() + " --screenshot-dealy 2");
    // The screenshot it was asked for is still taken; the operations are not.
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_TRUE(fs::exists(path));
    for (const char* option : {"--semop", "--sequence", "--specimen", "--dimensions"}) {
        EXPECT_NE(
            asked.out.find(fmt::format("Ignoring {}: this application does not use it", option)),
            std::string::npos)
            << option << "\n"
            << asked.out;
    }
    // A mistyped option is named too, with what followed it.
    EXPECT_NE(asked.out.find(R"(Ignoring unknown arguments: "--screenshot-dealy", "2")"),
              std::string::npos)
        << asked.out;

    const DemoRun plain = run_demo("-s " + (folder / "plain.png").string());
    EXPECT_EQ(plain.status, 0) << plain.err;
    // A run with only valid options prints no "Ignoring" line.
    EXPECT_EQ(plain.out.find("Ignoring "), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace zelkor::canvas
