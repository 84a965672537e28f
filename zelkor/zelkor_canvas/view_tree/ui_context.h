#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/msaa_level.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/signal.h"

// The view layer's state of one UI thread in one record: the transactions and stable actions,
// the structural effects' tree context and command queue, the bridge's queues and registries,
// the focus commands and menu shortcuts, the shell's settings, and the parts the kits above the
// view tree keep (the menu kit's stacks and queues, the sequence runner). Like the reactive
// runtime it is reached through one per-thread pointer; unlike the runtime it has an owner: the
// application driver, or a test fixture, installs a context for as long as it lives, so nothing
// one owner leaves behind reaches the next.
//
// Section index:
//   ---- The shell's settings ----
//   ---- The record ----
//   ---- Installing ----
//   ---- Settings operations ----
namespace zelkor::canvas {

// ---- The shell's settings ----

// Frame timing and draw counters of the UI thread. Frame times are averaged over windows of
// five frames; the window restarts whenever the frame count reaches a multiple of its size.
struct FrameStats {
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> frame_start;  // the frame in progress
    std::uint64_t frame_count = 0;                 // frames begun since the context was made
    std::uint64_t draw_calls = 0;                  // GPU draw calls of the current frame
    std::uint64_t vertex_count = 0;                // vertices drawn in the current frame
    // Every draw issued to the GPU in the current frame (`draw_calls` counts only image,
    // rotated-text, glass and texture-view draws); batched shapes count once per batch.
    std::uint64_t gpu_draws = 0;
    std::uint64_t window_frames = 0;
    std::uint64_t window_size = 5;
    Clock::duration last_frame_time{0};
    Clock::duration window_total{0};
};

// The switches of the on-screen input indicators. The state exists only when the shell was
// started with "--show-input"; readers treat its absence as all switches off.
struct InputIndicatorState {
    reactive::RwSignal<bool> show_mouse;      // the mouse silhouette
    reactive::RwSignal<bool> show_modifiers;  // the modifier-key bar
    reactive::RwSignal<bool> show_keys;       // badges for key presses
    reactive::RwSignal<bool> show_clicks;     // badges for mouse clicks
};

// ---- The record ----

struct UiContext {
    // Transactions, stable actions and the frame's stability figures (transaction.h).
    struct Transactions {
        std::unordered_map<std::uint64_t, TransactionState> open;
        // Ids are never reused within a context, so an id from before never names a later one.
        std::uint64_t next_id = 1;
        std::optional<std::uint64_t> current;
        std::vector<StableAction> stable_actions;
        std::vector<CaptureFailure> capture_failures;
        std::size_t structural_effects_this_frame = 0;
        std::size_t captures_painting = 0;
        bool reduced_image_in_frame = false;
    };

    // The tree lent to structural effects, with its borrow state: 0 free, > 0 readers, -1 one
    // tree operation holding it exclusively; and the changes deferred until it is free
    // (structural_effects.h).
    struct Structural {
        std::optional<TreeContextInner> tree_context;
        int borrows = 0;
        std::deque<StructuralCommand> command_queue;
    };

    // Everything the bridge keeps for the tree it serves, in one place so that it can be
    // forgotten at once when that tree goes away (reactive_view_bridge.h).
    struct Bridge {
        using TxnMap = std::unordered_map<ViewId, std::optional<std::uint64_t>>;

        std::optional<ViewId> current_view;
        bool in_layout_phase = false;
        ViewTree* tree = nullptr;
        TxnMap view_update_queue;
        TxnMap layout_invalidation_queue;
        std::unordered_set<ViewId> paint_invalidation_queue;
        std::vector<CommandId> command_dispatch_queue;
        std::unordered_map<ViewId, ThemeContext> theme_overrides;
        std::unordered_map<ViewId, std::string> locale_overrides;
        std::optional<ThemeContext> owned_paint_theme;
        const ThemeContext* current_paint_theme = nullptr;
        std::optional<reactive::RwSignal<std::string>> view_tree_locale;
        std::optional<std::string> current_effective_locale;
        base::SharedCell<LayoutDependencyRegistry> layout_registry;
        base::SharedCell<ViewSignalRegistry> view_signal_registry;
    };

    Transactions transactions;
    Structural structural;
    Bridge bridge;
    // Made on first use: its command signals belong to the reactive runtime of the thread.
    std::optional<FocusCommandRegistry> focus_commands;
    std::vector<MenuShortcutEntry> menu_shortcuts;
    ClickOutsideCallback click_outside_dismiss;
    // Live `PlayerInputHold`s (input_hold.h).
    std::size_t input_holds = 0;

    // The shell's settings.
    FrameStats frame_stats;
    std::optional<InputIndicatorState> input_indicators;
    std::optional<reactive::RwSignal<MsaaLevel>> msaa_level;
    struct NativeMenuAction {
        std::function<void()> action;
        bool running = false;
    } native_menu;

    UiContext() = default;
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    // The state of a kit above the view tree (the menu kit, the sequence runner), made on its
    // first use and gone with the context. The view tree cannot name those types; each kit
    // keeps its state in one record of its own and reaches it here.
    template <typename Part>
    Part& part() {
        static const char key = 0;
        for (auto& [k, p] : parts_) {
            if (k == &key) return *static_cast<Part*>(p.get());
        }
        auto made = std::make_shared<Part>();
        Part& result = *made;
        parts_.emplace_back(&key, std::move(made));
        return result;
    }

private:
    std::vector<std::pair<const void*, std::shared_ptr<void>>> parts_;
};

// ---- Installing ----

// The context installed on this thread. Stops the program when there is none: the view layer
// is used only while an application driver or a test fixture owns a context.
UiContext& ui_context();
bool ui_context_installed();

// Owns a fresh context and installs it on this thread for its own lifetime; the context
// installed before comes back when it ends. Owners end in the reverse order of their making.
class InstalledUiContext {
public:
    InstalledUiContext();
    ~InstalledUiContext();
    InstalledUiContext(const InstalledUiContext&) = delete;
    InstalledUiContext& operator=(const InstalledUiContext&) = delete;

    UiContext& context() { return *context_; }

private:
    std::unique_ptr<UiContext> context_;
    UiContext* previous_ = nullptr;
};

// ---- Settings operations ----

// The level in the context's signal (a tracked read), or X4 before any initialisation.
MsaaLevel get_msaa_level();
// A new signal holding the level, stored in the context (replacing any earlier one). Whoever
// keeps the returned signal can change the level later by setting it.
reactive::RwSignal<MsaaLevel> init_msaa_system_with_level(MsaaLevel level);
// init_msaa_system_with_level(X4), the signal released at once: the level stays X4.
void init_msaa_system();

// Creates the four input-indicator switches, all on, replacing any earlier state.
void init_input_indicator_system();
// The switches, or none when the indicators were not asked for.
std::optional<InputIndicatorState> input_indicator_state();

// Starts timing a frame and resets the draw counters.
void begin_frame(FrameStats::Clock::time_point now = FrameStats::Clock::now());
// Ends the frame begun last; does nothing when none is in progress.
void end_frame(FrameStats::Clock::time_point now = FrameStats::Clock::now());
// Counts `draws` draw calls of `vertices` vertices in all, and `gpu_draws` draws issued to the
// GPU, in the current frame.
void record_draws(std::uint64_t draws, std::uint64_t vertices, std::uint64_t gpu_draws);
// A copy of the context's statistics.
FrameStats frame_stats();

// Installs (or, with an empty callable, clears) the action through which a choice made in a
// native menu reaches the frame loop.
void set_native_menu_action(std::function<void()> action);
// Calls the action once when one is set. The frame driver calls this once per frame.
void process_native_menu_actions(UiContext& ui);

}  // namespace zelkor::canvas
