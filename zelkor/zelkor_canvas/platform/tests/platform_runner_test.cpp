#include "zelkor/zelkor_canvas/platform/platform_runner.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/tests/fresh_process.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/platform/native_platform.h"

namespace zelkor::canvas::platform {
namespace {

// Records what the runner does with it; `on_frame` runs after each render.
class RecordingApp : public App {
public:
    void init(ZelkorPlatform& platform) override {
        ++init_calls;
        size_at_init = platform.window_size();
        scale_at_init = platform.scale_factor();
    }
    void update(ZelkorPlatform&) override { ++updates; }
    void render(ZelkorPlatform& platform) override {
        ++frames;
        auto target = get_render_target(platform);
        if (!target) return;
        auto encoder = platform.device().create_command_encoder("Test Frame");
        {
            auto pass = encoder.begin_render_pass(
                {"Clear", gpu::RenderPassColorAttachment{
                              target->view, nullptr, gpu::LoadOp::Clear, {0.0, 1.0, 0.0, 1.0}}});
        }
        platform.queue().submit(encoder);
        platform.present(*target);
        if (on_frame) on_frame(frames);
    }
    EventResult on_event(const ViewEvent& event, ZelkorPlatform&) override {
        events.push_back(event);
        return EventResult::NotHandled;
    }
    void on_resize(std::uint32_t width, std::uint32_t height, ZelkorPlatform&) override {
        resizes.emplace_back(width, height);
    }
    bool should_exit() const override { return frames >= exit_after; }
    void on_loop_exit(const LoopExit& exit) override { exits.push_back(exit); }

    int init_calls = 0;
    int updates = 0;
    int frames = 0;
    int exit_after = 1'000'000;
    std::pair<std::uint32_t, std::uint32_t> size_at_init{};
    double scale_at_init = 0.0;
    std::vector<ViewEvent> events;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
    std::vector<LoopExit> exits;
    std::function<void(int)> on_frame;
};

void push_key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

// What the window system sends when the user closes the window.
void push_close_request() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

WindowConfig small_window() {
    WindowConfig config;
    config.title = "runner test";
    config.width = 320;
    config.height = 200;
    return config;
}

TEST(PlatformRunner, OpensAtTheConfiguredSizeAndRendersUntilTheAppExits) {
    RecordingApp app;
    app.exit_after = 5;
    log::Capture capture;
    auto result = run_app(app, small_window());
    ASSERT_TRUE(result) << display(result.error());
    EXPECT_EQ(app.init_calls, 1);
    EXPECT_EQ(app.size_at_init, (std::pair<std::uint32_t, std::uint32_t>{320, 200}));
    EXPECT_DOUBLE_EQ(app.scale_at_init, 1.0);
    EXPECT_EQ(app.frames, 5);
    EXPECT_EQ(app.updates, 5);
    EXPECT_TRUE(capture.contains("=== Available Monitors ==="));
    EXPECT_TRUE(capture.contains("[STARTUP] GPU state creation took"));
    EXPECT_TRUE(capture.contains("[STARTUP] app.init() took"));
}

TEST(PlatformRunner, PushedInputArrivesTranslatedAndACloseRequestEndsTheLoop) {
    RecordingApp app;
    app.on_frame = [](int frame) {
        if (frame == 1) {
            push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
            push_key(SDL_KEYUP, SDL_SCANCODE_Q);
            push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL);
        }
        if (frame == 3) {
            push_close_request();
        }
    };
    auto result = run_app(app, small_window());
    ASSERT_TRUE(result);
    EXPECT_EQ(app.frames, 3);
    ASSERT_EQ(app.events.size(), 2u);
    const auto& down = std::get<view_event::KeyDown>(app.events[0]);
    EXPECT_EQ(down.key, KeyCode::KeyQ);
#if !defined(__APPLE__)
    EXPECT_TRUE(down.cmd);
#endif
    EXPECT_TRUE(std::holds_alternative<view_event::KeyUp>(app.events[1]));
}

// A window that loses the focus mid-drag may never see the button's release (the system hands
// it to another window): the buttons still held are released there, once.
TEST(PlatformRunner, LosingTheFocusReleasesTheButtonsStillHeld) {
    RecordingApp app;
    const auto push = [](Uint32 type, std::uint8_t button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
        }
        SDL_PushEvent(&e);
    };
    const auto lose_focus = [] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
    };
    app.on_frame = [&](int frame) {
        if (frame == 1) {
            push(SDL_MOUSEMOTION, 0, 40, 30);
            push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0);
            push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0);
            push(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, 0);
            push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0);
            push(SDL_MOUSEMOTION, 0, 90, 70);
            lose_focus();
            lose_focus();
        }
        if (frame == 3) {
            push_close_request();
        }
    };
    auto result = run_app(app, small_window());
    ASSERT_TRUE(result);
    std::vector<std::pair<MouseButton, Point>> released;
    for (const ViewEvent& event : app.events) {
        if (const auto* up = std::get_if<view_event::MouseUp>(&event)) {
            released.emplace_back(up->button, Point{up->x, up->y});
        }
    }
    const std::vector<std::pair<MouseButton, Point>> expected{
        {MouseButton::middle(), {40.0f, 30.0f}},
        {MouseButton::left(), {90.0f, 70.0f}},
        {MouseButton::right(), {90.0f, 70.0f}}};
    EXPECT_EQ(released, expected);
}

// However the loop ends, the application hears why once, after its last frame. A signal is
// served by the loop only while it runs: the handlers in place before are back afterwards.
TEST(PlatformRunner, TheApplicationIsToldWhyTheLoopEnded) {
    struct Case {
        const char* what;
        std::function<void()> end;
        LoopEnd cause;
        int signal;
        const char* described;
        int status;
    };
    const Case cases[] = {
        {"its own exit", nullptr, LoopEnd::Requested, 0, "the program's own exit", 0},
        {"a close request", push_close_request, LoopEnd::Closed, 0, "the window was closed", 1},
        {"SIGTERM", [] { std::raise(SIGTERM); }, LoopEnd::Signal, SIGTERM, "SIGTERM", 143},
        {"SIGINT", [] { std::raise(SIGINT); }, LoopEnd::Signal, SIGINT, "SIGINT", 130},
        {"SIGHUP", [] { std::raise(SIGHUP); }, LoopEnd::Signal, SIGHUP, "SIGHUP", 129},
    };
    // SDL puts in its own SIGINT and SIGTERM handlers when its event subsystem first starts;
    // started here, they are what the runner finds and must put back, whichever case runs first.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct sigaction before {};
        sigaction(SIGTERM, nullptr, &before);
        struct sigaction hangup_before {};
        sigaction(SIGHUP, nullptr, &hangup_before);
        RecordingApp app;
        app.exit_after = c.end ? 50 : 3;
        app.on_frame = [&](int frame) {
            if (frame == 2 && c.end) c.end();
        };
        ASSERT_TRUE(run_app(app, small_window()));
        ASSERT_EQ(app.exits.size(), 1u);
        EXPECT_EQ(app.exits[0].cause, c.cause);
        EXPECT_EQ(app.exits[0].signal, c.signal);
        EXPECT_EQ(describe(app.exits[0]), c.described);
        EXPECT_EQ(interrupted_status(app.exits[0]), c.status);
        EXPECT_LE(app.frames, 3);
        struct sigaction after {};
        sigaction(SIGTERM, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
        sigaction(SIGHUP, nullptr, &after);
        EXPECT_EQ(after.sa_handler, hangup_before.sa_handler);
    }
}

// A program started to ignore SIGHUP (nohup) goes on when its terminal goes away.
TEST(PlatformRunner, AnIgnoredHangupStaysIgnored) {
    testing_support::in_fresh_process([] {
        std::signal(SIGHUP, SIG_IGN);
        RecordingApp app;
        app.exit_after = 4;
        app.on_frame = [](int frame) {
            if (frame == 2) std::raise(SIGHUP);
        };
        ASSERT_TRUE(run_app(app, small_window()));
        ASSERT_EQ(app.exits.size(), 1u);
        EXPECT_EQ(app.exits[0].cause, LoopEnd::Requested);
        EXPECT_EQ(app.frames, 4);
        struct sigaction after {};
        sigaction(SIGHUP, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN);
    });
}

// A library under the loop may end the process itself (Xlib does when the display connection
// is lost): the application still hears once that its loop ended, as for a closed window, so
// that it can keep what it holds. An exit() on another thread does not run the application
// beside its loop.
TEST(PlatformRunner, AnExitFromUnderTheLoopStillTellsTheApplicationOnItsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TellingApp : RecordingApp {
        void on_loop_exit(const LoopExit& exit) override {
            RecordingApp::on_loop_exit(exit);
            std::fprintf(stderr, "told %zu: %s\n", exits.size(), describe(exit).c_str());
        }
    };
    EXPECT_EXIT(
        {
            TellingApp app;
            app.on_frame = [](int frame) {
                if (frame == 2) std::exit(3);
            };
            (void)run_app(app, small_window());
        },
        testing::ExitedWithCode(3), "told 1: the window was closed");
    EXPECT_EXIT(
        {
            TellingApp app;
            app.on_frame = [](int frame) {
                if (frame == 2) std::thread([] { std::exit(4); }).join();
            };
            (void)run_app(app, small_window());
        },
        testing::ExitedWithCode(4), testing::Not(testing::HasSubstr("told")));
}

TEST(PlatformRunner, EventsBeforeInitAreDroppedButACloseRequestEndsTheLoop) {
    // Its own process: an earlier case's run leaves the event subsystem and its queue behind,
    // and the key pushed here must be the first event the loop ever sees.
    testing_support::in_fresh_process([] {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
        RecordingApp early_key;
        early_key.exit_after = 2;
        ASSERT_TRUE(run_app(early_key, small_window()));
        EXPECT_TRUE(early_key.events.empty());

        push_close_request();
        RecordingApp closed;
        ASSERT_TRUE(run_app(closed, small_window()));
        EXPECT_EQ(closed.init_calls, 0);
        EXPECT_TRUE(closed.exits.empty());  // nothing ran that could be cut short
        EXPECT_EQ(closed.frames, 0);
    });
}

TEST(PlatformRunner, AResizedWindowReconfiguresTheSurfaceAndTellsTheApp) {
    RecordingApp app;
    app.on_frame = [&](int frame) {
        if (frame == 1) {
            SDL_Window* window = SDL_GL_GetCurrentWindow();
            SDL_SetWindowSize(window, 400, 300);
        }
        if (frame == 4) app.exit_after = 4;
    };
    ASSERT_TRUE(run_app(app, small_window()));
    ASSERT_FALSE(app.resizes.empty());
    EXPECT_EQ(app.resizes.back(), (std::pair<std::uint32_t, std::uint32_t>{400, 300}));
}

TEST(PlatformRunner, TheWindowIsNeverResizedBelowItsMinimum) {
    RecordingApp app;
    WindowConfig config = small_window();
    config.min_width = 300;
    config.min_height = 180;
    std::pair<int, int> after_shrink{};
    app.on_frame = [&](int frame) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (frame == 1) SDL_SetWindowSize(window, 100, 100);
        if (frame == 2) SDL_GetWindowSize(window, &after_shrink.first, &after_shrink.second);
        if (frame == 4) app.exit_after = 4;
    };
    ASSERT_TRUE(run_app(app, config));
    EXPECT_EQ(after_shrink, (std::pair<int, int>{300, 180}));
    ASSERT_FALSE(app.resizes.empty());
    EXPECT_EQ(app.resizes.back(), (std::pair<std::uint32_t, std::uint32_t>{300, 180}));
}

TEST(PlatformRunner, AWindowThatCannotBeCreatedIsReturnedAsAnError) {
    // Its own process: EGL is loaded once per process, and the setting must not reach the
    // other cases.
    testing_support::in_fresh_process([] {
        // The offscreen driver loads EGL for an OpenGL window; without it the window fails.
        setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
        RecordingApp app;
        app.exit_after = 2;  // ends the loop should a window be made after all
        log::Capture capture;
        auto result = run_app(app, small_window());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, PlatformError::Kind::WindowCreation);
        EXPECT_EQ(app.init_calls, 0);
        EXPECT_TRUE(capture.contains(log::Level::Error, "Failed to create window: "));
        EXPECT_TRUE(display(result.error()).starts_with("Window creation failed: "));
    });
}

TEST(PlatformRunner, ADeviceThatCannotBeCreatedIsReturnedAsAnError) {
    // Its own process: the driver reads the override when it is loaded, which an earlier case
    // may have done, and the override must not reach the other cases.
    testing_support::in_fresh_process([] {
        // Mesa then offers no OpenGL 3.3 core context.
        setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
        RecordingApp app;
        app.exit_after = 2;  // ends the loop should a device be made after all
        auto result = run_app(app, small_window());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, PlatformError::Kind::DeviceCreation);
        EXPECT_EQ(app.init_calls, 0);
        EXPECT_TRUE(display(result.error()).starts_with("Device creation failed: "));
    });
}

TEST(PlatformRunner, ErrorTexts) {
    struct Case {
        PlatformError error;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {PlatformError::window_creation("x"), "Window creation failed: x", "WindowCreation(\"x\")"},
        {{PlatformError::Kind::NoAdapter, {}}, "No suitable graphics adapter found", "NoAdapter"},
        {PlatformError::device_creation("y"), "Device creation failed: y", "DeviceCreation(\"y\")"},
        {PlatformError::surface_configuration("z"), "Surface configuration failed: z",
         "SurfaceConfiguration(\"z\")"},
        {PlatformError::event_loop("w"), "Event loop error: w", "EventLoop(\"w\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display(c.error), c.display);
        EXPECT_EQ(debug(c.error), c.debug);
    }
}

class NativeSurface : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        platform.create_window(small_window());
        auto opened = platform.open_window();
        ASSERT_TRUE(opened) << display(opened.error());
    }
    NativePlatform platform;
};

TEST_F(NativeSurface, ALostOrOutdatedSurfaceIsConfiguredAgainAndTheFrameGoesOn) {
    platform.inject_surface_error(SurfaceError::Lost);
    EXPECT_TRUE(platform.acquire_render_target());

    // The window grew and no resize event was handled yet: the surface is outdated.
    SDL_SetWindowSize(platform.window(), 360, 240);
    auto target = platform.acquire_render_target();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->texture->width(), 360u);
    EXPECT_EQ(target->texture->height(), 240u);
    EXPECT_EQ(platform.window_size(), (std::pair<std::uint32_t, std::uint32_t>{360, 240}));
    EXPECT_EQ(platform.take_pending_resize(),
              (std::optional<std::pair<std::uint32_t, std::uint32_t>>{{360, 240}}));
}

TEST_F(NativeSurface, ATimeoutSkipsTheFrame) {
    platform.inject_surface_error(SurfaceError::Timeout);
    auto target = platform.acquire_render_target();
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error(), SurfaceError::Timeout);
    EXPECT_TRUE(platform.acquire_render_target());
}

TEST_F(NativeSurface, AZeroSizeKeepsTheSurface) {
    platform.gpu_state()->resize(0, 100);
    EXPECT_EQ(platform.window_size(), (std::pair<std::uint32_t, std::uint32_t>{320, 200}));
}

}  // namespace
}  // namespace zelkor::canvas::platform

namespace zelkor::canvas::platform {
namespace {

TEST(WindowMoved, AMonitorWithAnotherScaleStartsAScaleChange) {
    struct Case {
        std::optional<std::string> monitor;
        std::optional<double> monitor_scale;
        double platform_scale;
        std::optional<double> adopted;
        std::string moved_line;
    };
    const std::vector<Case> cases = {
        {"HDMI-1", 2.0, 1.0, 2.0,
         "[WINDOW MOVED] Position: (10, 20) | Monitor: HDMI-1 | Monitor Scale: 2.00x | Platform "
         "Scale: 1.00x"},
        // Within a hundredth: the same scale.
        {"HDMI-1", 1.005, 1.0, std::nullopt, "Monitor Scale: 1.00x"},
        {std::nullopt, 2.0, 1.0, std::nullopt, "Monitor: Unknown"},
        {"eDP", std::nullopt, 1.5, std::nullopt, "Monitor Scale: 1.00x | Platform Scale: 1.50x"},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        EXPECT_EQ(log_window_moved(10, 20, c.monitor, c.monitor_scale, c.platform_scale),
                  c.adopted);
        EXPECT_TRUE(capture.contains(log::Level::Info, c.moved_line)) << c.moved_line;
        EXPECT_EQ(
            capture.contains("[DPI MONITOR CHANGE] Scale: 1.00x -> 2.00x | Triggering resize"),
            c.adopted.has_value());
    }
}

}  // namespace
}  // namespace zelkor::canvas::platform
