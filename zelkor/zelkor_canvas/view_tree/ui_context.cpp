#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas {

namespace {

// A plain pointer, so reaching the context costs a TLS load; the owner keeps it on the heap.
thread_local UiContext* t_context = nullptr;

}  // namespace

UiContext::~UiContext() {
    // The kits' parts go first, newest first, while the view tree's own state they may still
    // touch on their way out stands.
    while (!parts_.empty()) {
        std::shared_ptr<void> last = std::move(parts_.back().second);
        parts_.pop_back();
        last.reset();
    }
}

UiContext& ui_context() {
    if (t_context != nullptr) [[likely]] {
        return *t_context;
    }
    base::stop(
        "BUG: the view layer was used with no UI context installed on this thread (the "
        "application driver or a test fixture installs one)");
}

bool ui_context_installed() {
    return t_context != nullptr;
}

InstalledUiContext::InstalledUiContext()
    : context_(std::make_unique<UiContext>()), previous_(t_context) {
    t_context = context_.get();
}

InstalledUiContext::~InstalledUiContext() {
    base::check(t_context == context_.get(),
                "UI contexts must be removed in the reverse order of their installation");
    // Still installed while its state is destroyed: what that state's destructors reach for is
    // this context, not the one below it.
    context_.reset();
    t_context = previous_;
}

// ---- Settings operations ----

MsaaLevel get_msaa_level() {
    const auto& level = ui_context().msaa_level;
    return level ? level->get() : MsaaLevel::X4;
}

reactive::RwSignal<MsaaLevel> init_msaa_system_with_level(MsaaLevel level) {
    reactive::RwSignal<MsaaLevel> signal = reactive::create_signal(level);
    ui_context().msaa_level = signal;
    return signal;
}

void init_msaa_system() {
    init_msaa_system_with_level(MsaaLevel::X4);
}

void init_input_indicator_system() {
    ui_context().input_indicators =
        InputIndicatorState{reactive::create_signal(true), reactive::create_signal(true),
                            reactive::create_signal(true), reactive::create_signal(true)};
}

std::optional<InputIndicatorState> input_indicator_state() {
    return ui_context().input_indicators;
}

void begin_frame(FrameStats::Clock::time_point now) {
    FrameStats& s = ui_context().frame_stats;
    ++s.frame_count;
    s.draw_calls = 0;
    s.vertex_count = 0;
    s.gpu_draws = 0;
    s.frame_start = now;
}

void end_frame(FrameStats::Clock::time_point now) {
    FrameStats& s = ui_context().frame_stats;
    if (!s.frame_start) return;
    FrameStats::Clock::time_point start = *s.frame_start;
    s.frame_start.reset();
    s.last_frame_time = now - start;
    s.window_total += s.last_frame_time;
    ++s.window_frames;
    if (s.window_size != 0 && s.frame_count % s.window_size == 0) {
        s.window_total = FrameStats::Clock::duration{0};
        s.window_frames = 0;
    }
}

void record_draws(std::uint64_t draws, std::uint64_t vertices, std::uint64_t gpu_draws) {
    FrameStats& s = ui_context().frame_stats;
    s.draw_calls += draws;
    s.vertex_count += vertices;
    s.gpu_draws += gpu_draws;
}

FrameStats frame_stats() {
    return ui_context().frame_stats;
}

void set_native_menu_action(std::function<void()> action) {
    UiContext::NativeMenuAction& s = ui_context().native_menu;
    base::check(!s.running, "The native-menu action slot is in use");
    s.action = std::move(action);
}

void process_native_menu_actions(UiContext& ui) {
    UiContext::NativeMenuAction& s = ui.native_menu;
    if (!s.action) return;
    s.running = true;
    s.action();
    s.running = false;
}

}  // namespace zelkor::canvas
