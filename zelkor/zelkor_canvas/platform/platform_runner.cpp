#include "zelkor/zelkor_canvas/platform/platform_runner.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/platform/input_translation.h"
#include "zelkor/zelkor_canvas/platform/native_platform.h"

namespace zelkor::canvas::platform {

namespace {

std::atomic<bool> g_loop_running{false};

// The termination signal received while the loop runs; 0 for none. Written by the handler
// only, read by the loop.
volatile std::sig_atomic_t g_signal = 0;

// SIGHUP comes when the terminal the program was started from goes away (its window closed, the
// session ended): the program ends as for the other two, keeping what it holds.
constexpr std::array<int, 3> TERMINATION_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_termination_signal(int signal) {
    if (g_signal != 0) {
        // The orderly end is already under way and has not finished: a second request is
        // served as the system would serve it.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
}

// Serves SIGINT, SIGTERM and SIGHUP for the life of one loop, then puts back what was there
// (SDL's own handlers, which would only post a quit event that no one tells from a closed
// window). A SIGHUP the program was started to ignore (nohup) stays ignored.
class TerminationSignals {
public:
    TerminationSignals() {
        g_signal = 0;
        for (std::size_t i = 0; i < TERMINATION_SIGNALS.size(); ++i) {
            sigaction(TERMINATION_SIGNALS[i], nullptr, &previous_[i]);
            if (TERMINATION_SIGNALS[i] == SIGHUP && previous_[i].sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = on_termination_signal;
            sigemptyset(&action.sa_mask);
            sigaction(TERMINATION_SIGNALS[i], &action, nullptr);
        }
    }
    ~TerminationSignals() {
        for (std::size_t i = 0; i < TERMINATION_SIGNALS.size(); ++i) {
            sigaction(TERMINATION_SIGNALS[i], &previous_[i], nullptr);
        }
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static int received() { return g_signal; }

private:
    std::array<struct sigaction, TERMINATION_SIGNALS.size()> previous_{};
};

class AppRunner;

// The runner whose loop is running and the thread that runs it, for `on_process_exit`.
std::atomic<AppRunner*> g_watched_runner{nullptr};
std::atomic<std::thread::id> g_loop_thread{};

void on_process_exit();

using Clock = std::chrono::steady_clock;

// How long an idle loop sleeps at most before asking the application again.
constexpr int IDLE_WAIT_MS = 50;

// How long an idle loop may sleep: until the next timed animation frame, at most IDLE_WAIT_MS.
// Rounded up, so that the loop does not wake just before the instant and spin until it.
int idle_wait_ms() {
    const auto deadline = base::next_animation_frame_deadline();
    if (!deadline) return IDLE_WAIT_MS;
    const auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms < IDLE_WAIT_MS ? static_cast<int>(ms) : IDLE_WAIT_MS;
}

SDL_SystemCursor sdl_cursor(CursorShape shape) {
    switch (shape) {
        case CursorShape::Default:
            return SDL_SYSTEM_CURSOR_ARROW;
        case CursorShape::Pointer:
            return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::Text:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::Crosshair:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case CursorShape::Move:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        case CursorShape::Wait:
            return SDL_SYSTEM_CURSOR_WAIT;
        case CursorShape::ResizeHorizontal:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case CursorShape::ResizeVertical:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case CursorShape::ResizeDiagonalNwse:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case CursorShape::ResizeDiagonalNesw:
            return SDL_SYSTEM_CURSOR_SIZENESW;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// Owns the loop's state: the application's platform, the input state and the pacing clock.
class AppRunner {
public:
    AppRunner(App& app, NativePlatform& platform) : app_(app), platform_(platform) {}

    ~AppRunner() {
        for (SDL_Cursor* cursor : cursors_) {
            if (cursor) SDL_FreeCursor(cursor);
        }
    }

    std::expected<void, PlatformError> run() {
        static const bool hooked = std::atexit(on_process_exit) == 0;
        (void)hooked;
        struct Watch {
            explicit Watch(AppRunner* runner) {
                g_loop_thread.store(std::this_thread::get_id());
                g_watched_runner.store(runner);
            }
            ~Watch() { g_watched_runner.store(nullptr); }
        } watch(this);
        if (auto opened = resume(); !opened) return opened;
        while (!ended()) {
            SDL_Event event;
            while (!ended() && SDL_PollEvent(&event)) handle(event);
            if (ended()) break;
            if (!app_.needs_redraw()) {
                // Nothing changed: drawing would repeat the last frame. Sleep until an event,
                // waking now and then for what changes without one (another thread's request,
                // a signal), and in time for a frame asked for at a later instant.
                if (SDL_WaitEventTimeout(&event, idle_wait_ms())) handle(event);
                continue;
            }
            // The end of the loop turn: ask for the next frame.
            platform_.request_redraw();
            if (platform_.take_redraw_request()) redraw();
        }
        g_watched_runner.store(nullptr);
        if (initialized_) app_.on_loop_exit(exit_);
        return {};
    }

    // The process ends while the loop runs, from under it: the application hears of it as of a
    // closed window (unless the loop had already been asked to end for another reason).
    void end_with_process() {
        ended();
        end(LoopEnd::Closed);
        if (initialized_) app_.on_loop_exit(exit_);
    }

private:
    std::expected<void, PlatformError> resume() {
        if (platform_.window()) return {};
        if (auto opened = platform_.open_window(); !opened) return opened;
        frame_interval_ = pacing_interval();
        SDL_StartTextInput();
        // What arrived while the window was being made is dropped, except a close request.
        SDL_Event early;
        while (SDL_PollEvent(&early)) handle(early);
        if (!initialized_ && !ended()) {
            const auto start = Clock::now();
            app_.init(platform_);
            log::info("[STARTUP] app.init() took {}", base::debug(Clock::now() - start));
            initialized_ = true;
            if (auto desired = app_.desired_window_size()) {
                log::info(
                    "[Platform] Dynamic window sizing: resizing window to {}x{} (logical pixels)",
                    desired->first, desired->second);
                SDL_SetWindowSize(platform_.window(), static_cast<int>(desired->first),
                                  static_cast<int>(desired->second));
            }
        }
        return {};
    }

    // Xvfb and the offscreen driver return from a swap at once whatever the swap interval, so
    // a vsynced window is paced to the display's rate here; with real vertical sync the swap
    // has already waited and the pause is empty. Without vsync frames run flat out.
    Clock::duration pacing_interval() const {
        if (!platform_.config().vsync) return Clock::duration::zero();
        int hz = 60;
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(platform_.window());
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate > 0) {
            hz = mode.refresh_rate;
        }
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
    }

    void redraw() {
        const auto start = Clock::now();
        if (auto resized = platform_.take_pending_resize()) {
            app_.on_resize(resized->first, resized->second, platform_);
        }
        app_.update(platform_);
        app_.render(platform_);
        if (auto resized = platform_.take_pending_resize()) {
            app_.on_resize(resized->first, resized->second, platform_);
        }
        if (app_.should_exit()) {
            end(LoopEnd::Requested);
            return;
        }
        if (frame_interval_ > Clock::duration::zero()) {
            const auto next = start + frame_interval_;
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }

    // The loop ends at the first of: a close, the application's exit, a signal.
    bool ended() {
        if (!exit_requested_) {
            if (const int signal = TerminationSignals::received(); signal != 0) {
                exit_ = LoopExit{LoopEnd::Signal, signal};
                exit_requested_ = true;
            }
        }
        return exit_requested_;
    }

    void end(LoopEnd cause) {
        if (exit_requested_) return;
        exit_ = LoopExit{cause, 0};
        exit_requested_ = true;
    }

    WindowMetrics metrics() const {
        const auto [width, height] = platform_.window_size();
        const auto scale = static_cast<float>(platform_.scale_factor());
        return {scale, static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    }

    void deliver(const ViewEvent& event) { app_.on_event(event, platform_); }

    void resize_surface() {
        const auto [width, height] = platform_.drawable_size();
        if (platform_.gpu_state()) platform_.gpu_state()->resize(width, height);
        platform_.take_pending_resize();
        app_.on_resize(width, height, platform_);
    }

    void scale_changed() {
        const double old_scale = platform_.scale_factor();
        platform_.refresh_scale_factor();
        const double new_scale = platform_.scale_factor();
        if (std::abs(new_scale - old_scale) <= 0.01) return;
        const auto [width, height] = platform_.drawable_size();
        log::info("[DPI CHANGE] Scale: {:.2f}x -> {:.2f}x | Monitor: {} | Physical: {}x{}",
                  old_scale, new_scale, window_monitor_name(platform_.window()), width, height);
        resize_surface();
    }

    void window_moved(int x, int y) {
        SDL_Window* window = platform_.window();
        if (!window) return;
        std::optional<std::string> monitor;
        if (SDL_GetWindowDisplayIndex(window) >= 0) monitor = window_monitor_name(window);
        const std::optional<double> adopted = log_window_moved(
            x, y, monitor, platform_.measured_scale_factor(), platform_.scale_factor());
        if (!adopted) return;
        platform_.refresh_scale_factor();
        const auto [width, height] = platform_.drawable_size();
        log::info("[DPI MONITOR CHANGE] New physical size: {}x{}", width, height);
        resize_surface();
    }

    void set_occluded(bool occluded) {
        if (occluded == occluded_) return;
        occluded_ = occluded;
        if (occluded) {
            log::info("[Platform] App suspended (moved to background)");
            deliver(view_event::AppSuspended{});
        } else {
            log::info("[Platform] App resumed (moved to foreground)");
            deliver(view_event::AppResumed{});
        }
    }

    void apply_cursor_request() {
        auto shape = app_.take_cursor_request();
        if (!shape || !platform_.window()) return;
        auto& cursor = cursors_[static_cast<std::size_t>(*shape)];
        if (!cursor) cursor = SDL_CreateSystemCursor(sdl_cursor(*shape));
        if (cursor) SDL_SetCursor(cursor);
    }

    void handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            end(LoopEnd::Closed);
            return;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            end(LoopEnd::Closed);
            return;
        }
        // Nothing reaches an application that is not initialised yet.
        if (!initialized_) return;
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    platform_.refresh_scale_factor();
                    resize_surface();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    window_moved(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    scale_changed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    for (const ViewEvent& release : translator_.release_held_buttons()) {
                        deliver(release);
                    }
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    set_occluded(true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_EXPOSED:
                    set_occluded(false);
                    break;
                default:
                    break;
            }
            return;
        }
        for (const ViewEvent& view_event : translator_.translate(event, metrics())) {
            deliver(view_event);
        }
        if (InputTranslator::moves_pointer(event)) apply_cursor_request();
    }

    App& app_;
    NativePlatform& platform_;
    InputTranslator translator_;
    bool initialized_ = false;
    bool exit_requested_ = false;
    LoopExit exit_;
    bool occluded_ = false;
    Clock::duration frame_interval_{};
    std::array<SDL_Cursor*, 11> cursors_{};
};

// A library under the loop may end the process itself: Xlib calls exit() when the display
// connection is lost (the X server stopped, the session ended), and the menu kit's Quit calls it
// when no one took the quit over. The application still hears that its loop ended, so that it
// can keep what it holds as it does when its window is closed. Only on the loop's own thread:
// another thread's exit() would run the application beside the loop.
void on_process_exit() {
    if (std::this_thread::get_id() != g_loop_thread.load()) return;
    AppRunner* runner = g_watched_runner.exchange(nullptr);
    if (runner != nullptr) runner->end_with_process();
}

}  // namespace

std::string describe(const LoopExit& exit) {
    switch (exit.cause) {
        case LoopEnd::Requested:
            return "the program's own exit";
        case LoopEnd::Closed:
            return "the window was closed";
        case LoopEnd::Signal:
            if (exit.signal == SIGINT) return "SIGINT";
            if (exit.signal == SIGTERM) return "SIGTERM";
            if (exit.signal == SIGHUP) return "SIGHUP";
            return fmt::format("signal {}", exit.signal);
    }
    return "the program's own exit";
}

int interrupted_status(const LoopExit& exit) {
    switch (exit.cause) {
        case LoopEnd::Requested:
            return 0;
        case LoopEnd::Closed:
            return 1;
        case LoopEnd::Signal:
            return 128 + exit.signal;
    }
    return 1;
}

namespace {

// SDL tries its drivers in turn and, when no display answers, settles on one that draws into
// memory. That is only right when the user asked for it by name.
bool fell_back_to_unseen_driver() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    return name == "offscreen" || name == "dummy";
}

std::string no_display_message() {
    const char* display = std::getenv("DISPLAY");
    return fmt::format(
        "no display could be opened (DISPLAY is {}), so the window could not be seen; set DISPLAY "
        "to a running X server, or SDL_VIDEODRIVER=offscreen to run without a window",
        display != nullptr && *display != '\0' ? base::debug(std::string(display)) : "unset");
}

}  // namespace

std::expected<void, PlatformError> run_app(App& app, const WindowConfig& config) {
    if (g_loop_running.exchange(true)) {
        return std::unexpected(PlatformError::event_loop("an event loop is already running"));
    }
    struct Release {
        ~Release() { g_loop_running.store(false); }
    } release;

    // Touches are turned into mouse events by the translation itself, one touch at a time;
    // SDL's own emulation would report each of them twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return std::unexpected(PlatformError::event_loop(SDL_GetError()));
    }
    if (!config.may_run_unseen && fell_back_to_unseen_driver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::unexpected(PlatformError::event_loop(no_display_message()));
    }
    // A caller that set up no logging still gets the level of the logging library's filter
    // variable; one that did keeps its own choice, which already honours the variable.
    log::init(log::level());
    NativePlatform platform;
    platform.create_window(config);
    std::expected<void, PlatformError> result;
    {
        const TerminationSignals signals;
        AppRunner runner(app, platform);
        result = runner.run();
    }
    platform.detach();
    return result;
}

}  // namespace zelkor::canvas::platform
