#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_app_kit/knob_editor_panel.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::app_kit::testing {

// The reactive runtime and the view-tree and canvas themes are per thread: a case that runs
// its body on a thread of its own leaves nothing behind for the next case. The system colours
// are read once per process, on the main thread, as the shell reads them; the thread gets a UI
// context of its own, and the bridge goes in first, as the shell puts them in.
inline void on_fresh_thread(const std::function<void()>& body) {
    canvas::init_system_colors();
    std::thread thread([&body] {
        canvas::InstalledUiContext context;
        canvas::initialize_reactive_bridge();
        body();
    });
    thread.join();
}

// An application with an empty content and a menu row of the bar's height.
class TestApp : public ExerciserApp {
public:
    class Content : public ExerciserContent {
    public:
        Builder& build_content(Builder& builder) override {
            ++builds;
            return builder.add(spacer::Spacer::fixed(10.0f, 10.0f));
        }
        int builds = 0;
    };

    ExerciserContent& content() override { return content_; }
    reactive::RwSignal<std::string> status_text() const override { return status; }
    reactive::RwSignal<bool> inspector_visible() const override { return inspector; }
    std::unique_ptr<canvas::View> build_menubar(
        reactive::RwSignal<std::string> s, reactive::RwSignal<bool> i,
        std::optional<reactive::RwSignal<bool>> knobs) override {
        menubar_args.emplace_back(s.get_untracked(), i.get_untracked(), knobs.has_value());
        return std::make_unique<spacer::Spacer>(spacer::Spacer::fixed(0.0f, MENU_ROW_HEIGHT));
    }

    reactive::RwSignal<std::string> status = reactive::create_signal(std::string("Ready"));
    reactive::RwSignal<bool> inspector = reactive::create_signal(false);
    std::vector<std::tuple<std::string, bool, bool>> menubar_args;
    Content content_;
};

// An exerciser root built into a headless tree and driven frame by frame; the theme is made as
// the shell makes it.
class ShellTree {
public:
    static constexpr float WIDTH = 900.0f;
    static constexpr float HEIGHT = 600.0f;

    explicit ShellTree(std::string_view theme = "dark") {
        (void)canvas::theme::init_theme_system(create_tintora_theme(theme));
    }

    void build(ExerciserApp& app) {
        root = app.build_view(tree);
        tree.set_root(root);
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        tree.flush_structural_effects_scoped();
        frame();
    }

    void frame() {
        renderer.commands().clear();
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
    }

    // Every view under `id`, depth first in child order, `id` first.
    std::vector<canvas::ViewId> all_views(canvas::ViewId id) const {
        std::vector<canvas::ViewId> out{id};
        for (canvas::ViewId child : tree.children(id)) {
            auto below = all_views(child);
            out.insert(out.end(), below.begin(), below.end());
        }
        return out;
    }

    template <typename V>
    std::vector<canvas::ViewId> views_of(canvas::ViewId under) const {
        std::vector<canvas::ViewId> out;
        for (canvas::ViewId id : all_views(under)) {
            const canvas::View* view = tree.get_view(id);
            if (view && view->as<V>()) out.push_back(id);
        }
        return out;
    }

    const canvas::DUDContainerView& container(canvas::ViewId id) const {
        const auto* view = tree.get_view(id)->as<canvas::DUDContainerView>();
        EXPECT_NE(view, nullptr);
        return *view;
    }

    std::string label_text(canvas::ViewId id) const {
        return tree.get_view(id)->as<label::LabelView>()->text.get_untracked();
    }

    std::vector<std::string> label_texts(canvas::ViewId under) const {
        std::vector<std::string> out;
        for (canvas::ViewId id : views_of<label::LabelView>(under)) out.push_back(label_text(id));
        return out;
    }

    void click(canvas::ViewId id) {
        const auto info = *tree.get_absolute_view_info(id);
        const float x = info.x + info.width / 2;
        const float y = info.y + info.height / 2;
        driver.deliver_to_tree(canvas::view_event::MouseMove{x, y});
        driver.deliver_to_tree(canvas::view_event::MouseDown{{canvas::MouseButton::left(), x, y}});
        driver.deliver_to_tree(canvas::view_event::MouseUp{{canvas::MouseButton::left(), x, y}});
        frame();
    }

    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree, [this] { return now; }};
    std::chrono::steady_clock::time_point now{};
    canvas::ImmediateRenderer renderer;
    canvas::ViewId root;
};

}  // namespace zelkor::app_kit::testing
