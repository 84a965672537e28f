// Popup menus: opening and closing a 20-row popup 1,000 times leaves live views and live effects
// flat (resident memory is reported: the reactive runtime keeps a subscriber entry for every
// signal that ever had one, and the view tree a lifecycle record for every destroyed view, so
// it grows with the number of popups ever made); a frame with an open popup after the first
// shapes no text.

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/text_shaper.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_view.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace {

using namespace zelkor;
using canvas::ViewId;

// View state that mounts, handles no event and records no paint ops, so the root view adds no work
// of its own to a frame.
class PlainState : public canvas::ViewState {
public:
    void on_mount(canvas::ViewContext&) override {}
    canvas::EventResult on_event(const canvas::ViewEvent&, canvas::ViewContext&) override {
        return canvas::EventResult::NotHandled;
    }
    void record_render_ops(canvas::PaintContext&) override {}
};
// Root view type; each call to create_state hands the tree a fresh PlainState.
struct Plain : canvas::View {
    std::unique_ptr<canvas::ViewState> create_state() const override {
        return std::make_unique<PlainState>();
    }
    std::string_view type_name() const override { return "Plain"; }
};

// Reads the resident page count, the second field of /proc/self/statm, and converts it at 4 KiB a
// page; if the file cannot be read, both fields stay 0 and the result is 0.
long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

menu::MenuItems twenty_rows() {
    menu::MenuItems items;
    for (int i = 0; i < 20; ++i) {
        // Indices 4, 9, 14 and 19 become separators, so the menu has 16 action rows and 4
        // separators.
        if (i % 5 == 4) {
            items.push_back(menu::MenuItemBuilder::separator());
        } else {
            items.push_back(menu::MenuItem::action("Item &" + std::to_string(i))
                                .with_shortcut({false, false, false, true, canvas::KeyCode::KeyA})
                                .on_activate([] {}));
        }
    }
    return items;
}

// A window with one structural job effect that opens or closes the popup, as an owner would.
struct Window {
    // The reactive bridge and theme are set up before any view is created; the root is mounted and
    // layout requested before the first frame.
    Window() {
        canvas::initialize_reactive_bridge();
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
        const ViewId root = tree.create_view(std::make_unique<Plain>());
        tree.set_root(root);
        tree.mount_all();
        driver.set_viewport(900, 600);
        driver.request_layout();
        // The effect depends only on the trigger signal, so each bump of the trigger reruns it
        // once.
        job_effect = reactive::create_structural_effect_with_deps({trigger.id()}, [this] {
            // std::exchange empties job before calling it, so a rerun with no new job does nothing
            // and each job runs at most once; the effect's run at creation finds job empty.
            if (job) std::exchange(job, {})();
        });
        frame();
    }
    // Disposing the effect here stops it from rerunning and touching job after the Window is gone,
    // and takes it out of reactive::effect_count().
    ~Window() { reactive::dispose_effect(job_effect); }

    void frame() {
        canvas::ImmediateRenderer renderer;
        driver.run_frame(renderer, 900, 600);
    }
    // The trigger is read untracked so that run itself subscribes to nothing; the frame drawn
    // afterwards is the one the counters compare.
    void run(std::function<void()> work) {
        job = std::move(work);
        trigger.set(trigger.get_untracked() + 1);
        frame();
    }
    ViewId open() {
        ViewId id;
        // id is captured by reference and read after run returns, so the job must have run before
        // run returns.
        run([&] {
            menu::MenuView view(twenty_rows());
            const float w = view.intrinsic_width().get_untracked();
            const float h = view.intrinsic_height().get_untracked();
            id = canvas::create_overlay_on_layer_in_effect(std::move(view), menu::MENU_LAYER,
                                                           canvas::DISMISS_CLICK_OUTSIDE);
            canvas::set_view_bounds_in_effect(id, canvas::Rect{40, 30, w, h});
            menu::MenuStack::push({id, std::nullopt, std::nullopt});
        });
        // A second frame lays out and paints the popup that the job created.
        frame();
        return id;
    }
    void close(ViewId popup) {
        run([popup] {
            // Every menu that cascade_close_menu returns for this popup is destroyed, not only the
            // popup itself.
            for (const auto& [id, index] : menu::cascade_close_menu(popup)) {
                canvas::destroy_view_in_effect(id);
            }
        });
    }

    canvas::ViewTree tree;
    // Declared after tree so that tree exists when driver is built from it.
    canvas::FrameDriver driver{tree};
    std::function<void()> job;
    reactive::RwSignal<int> trigger = reactive::create_signal(0);
    reactive::EffectId job_effect;
};

void BM_OpenAndClose20RowPopup(benchmark::State& state) {
    Window window;
    // One round first, so that caches and pools that keep their size are already grown.
    window.close(window.open());
    // The baseline is taken after the warm-up round, so growth that happens only once is not
    // counted.
    const std::size_t views = window.tree.view_count();
    const std::size_t effects = reactive::effect_count();
    const long rss = resident_kb();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) window.close(window.open());
    }
    state.counters["views_added"] =
        static_cast<double>(window.tree.view_count()) - static_cast<double>(views);
    state.counters["effects_added"] =
        static_cast<double>(reactive::effect_count()) - static_cast<double>(effects);
    state.counters["rss_growth_kb"] = static_cast<double>(resident_kb() - rss);
    // Live views and effects must return exactly to the baseline; resident memory is reported but
    // not checked.
    if (window.tree.view_count() != views || reactive::effect_count() != effects) {
        state.SkipWithError("views or effects left behind");
    }
}
// Iterations(1) times exactly one run of 1,000 open-and-close rounds.
BENCHMARK(BM_OpenAndClose20RowPopup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameWithOpenPopup(benchmark::State& state) {
    Window window;
    window.open();
    // The extra frame after open keeps the popup's first text shaping out of the count.
    window.frame();
    const std::uint64_t shaped = canvas::shaped_text_count();
    for (auto _ : state) window.frame();
    state.counters["texts_shaped"] = static_cast<double>(canvas::shaped_text_count() - shaped);
}
BENCHMARK(BM_FrameWithOpenPopup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
