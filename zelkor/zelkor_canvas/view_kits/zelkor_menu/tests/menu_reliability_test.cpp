#include <gtest/gtest.h>

#include <memory>

#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/helpers.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/tests/bar_harness.h"

namespace zelkor::menu::testing {
namespace {

// A seeded storm of pointer moves, presses, releases and keys over a window with the bar (one
// menu with a submenu), a stand-alone dropdown and a button that opens a confirmation dialog.
class Reliability : public BarHarness {
protected:
    void TearDown() override {
        close_dialogs();
        dialogs.clear();
        BarHarness::TearDown();
    }

    MenuBarView bar_with_submenu() {
        MenuItems game = actions({"New", "Open"});
        game.push_back(MenuItem::submenu("&Recent").submenu_items(actions({"One", "Two"})));
        return MenuBarViewBuilder()
            .menu("&Game", std::move(game))
            .menu("&Edit", actions({"Undo", "Redo"}))
            .menu("&Theme", actions({"Light", "Dark"}))
            .build();
    }

    DropdownButton dropdown() {
        DropdownButton button;
        button.label = "Size";
        button.text_metrics = canvas::create_shared_text_metrics();
        for (const char* label : {"Small", "Medium", "Large"}) {
            DropdownItem item;
            item.label = label;
            button.items.push_back(item);
        }
        button.items[1].enabled = false;
        return button;
    }

    // The button that opens a dialog, for the content row.
    std::unique_ptr<canvas::View> dialog_button() {
        return std::make_unique<canvas::ButtonView>(
            canvas::MomentaryButtonBuilder("Confirm")
                .on_click([this] {
                    dialogs.push_back(dialog::show_confirm_dialog(
                        "Sure?", "Really do it?", [] {}, [] {}));
                })
                .build());
    }
    void close_dialogs() {
        for (auto& handle : dialogs) {
            if (handle.is_open.get_untracked() && handle.close && *handle.close) (*handle.close)();
        }
    }

    std::size_t menu_popups() const { return popups().size(); }
    std::size_t lists() const {
        std::size_t n = 0;
        for (const auto& [id, layer] : tree.get_floating_views()) {
            n += tree.get_view(id)->type_name() == "DropdownOverlay" ? 1 : 0;
        }
        return n;
    }
    bool any_dialog_open() const {
        for (const auto& handle : dialogs) {
            if (handle.is_open.get_untracked()) return true;
        }
        return false;
    }

    // Every popup is on the menu stack; at most one was opened from the bar, exactly while a
    // session runs; at most one stand-alone list.
    void check_invariants(std::size_t step) {
        std::size_t top_level = 0;
        for (const ViewId popup : popups()) {
            const std::optional<MenuStackEntry> entry = MenuStack::get_entry(popup);
            ASSERT_TRUE(entry) << "orphaned popup at step " << step;
            if (!entry->parent_menu_id) ++top_level;
        }
        ASSERT_LE(top_level, 1u) << "step " << step;
        // Every menu here has items: a session shows its popup, and a popup has its session.
        ASSERT_EQ(top_level == 1, bar().coordinator()->state().session_active.get_untracked())
            << "session and popup disagree at step " << step;
        ASSERT_EQ(bar().session_active(),
                  bar().coordinator()->state().session_active.get_untracked());
        ASSERT_LE(lists(), 1u) << "step " << step;
    }

    void press_here() {
        const auto [x, y] = tree.mouse_position();
        driver.route_event(canvas::view_event::MouseDown{{canvas::MouseButton::left(), x, y}});
    }
    void release_here() {
        const auto [x, y] = tree.mouse_position();
        driver.route_event(canvas::view_event::MouseUp{{canvas::MouseButton::left(), x, y}});
    }

    std::vector<dialog::DialogHandle> dialogs;
};

TEST_F(Reliability, TenThousandRandomEventsLeaveNothingBehind) {
    std::vector<DropdownButton> one;
    one.push_back(dropdown());
    extra_content.push_back(dialog_button());
    show(bar_with_submenu(), std::move(one));
    frame();
    const std::size_t resting_views = tree.view_count();
    const std::size_t resting_effects = reactive::effect_count();

    base::Random random = base::Random::from_seed(20261214);
    const KeyCode keys[] = {KeyCode::ArrowUp,    KeyCode::ArrowDown, KeyCode::ArrowLeft,
                            KeyCode::ArrowRight, KeyCode::Enter,     KeyCode::Escape,
                            KeyCode::Space,      KeyCode::Home,      KeyCode::End};
    const KeyCode letters[] = {KeyCode::KeyG, KeyCode::KeyE, KeyCode::KeyT, KeyCode::KeyQ};
    bool pressed = false;
    // How often a checkpoint found each surface open: the storm must reach them all.
    int seen_popups = 0, seen_lists = 0, seen_dialogs = 0;
    for (std::size_t step = 0; step < 10000; ++step) {
        const std::uint64_t kind = random.below(100);
        // Most pointer positions fall where the titles, the dropdown and the dialog's button,
        // and the menus and the list are; the rest anywhere in the window.
        struct Area {
            float x, y, w, h;
        };
        const Area areas[] = {
            {0, 0, 300, 28}, {0, 28, 400, 80}, {0, 28, 450, 230}, {0, 0, WIDTH, HEIGHT}};
        const Area& area = areas[random.below(std::size(areas))];
        const float x =
            area.x + static_cast<float>(random.below(static_cast<std::uint64_t>(area.w)));
        const float y =
            area.y + static_cast<float>(random.below(static_cast<std::uint64_t>(area.h)));
        // A mouse presses and releases where its pointer is; only moves take it elsewhere. A
        // press mostly follows a move to its point, as a person aims before pressing.
        if (kind < 45) {
            move_to(x, y);
        } else if (kind < 65) {
            if (pressed) release_here();
            if (random.below(4) != 0) move_to(x, y);
            press_here();
            pressed = true;
        } else if (kind < 85) {
            release_here();
            pressed = false;
        } else if (kind < 95) {
            canvas::view_event::KeyDown down;
            down.key = keys[random.below(std::size(keys))];
            driver.route_event(down);
            driver.route_event(canvas::view_event::KeyUp{{down.key}});
        } else {
            canvas::view_event::KeyDown down;
            down.key = letters[random.below(std::size(letters))];
            down.alt = true;
            if (random.below(3) == 0) tree.set_focus(bar_id);
            driver.route_event(down);
        }
        if (random.below(3) == 0) frame(std::chrono::milliseconds(random.below(200)));
        if (step % 50 == 49) {
            frame();
            frame();
            check_invariants(step);
            if (HasFatalFailure()) return;
            seen_popups += menu_popups() > 0;
            seen_lists += lists() > 0;
            seen_dialogs += any_dialog_open();
        }
    }

    // Close everything: release the button, Escape until nothing is open, then a press on the
    // window's empty part, and the dialogs' own close.
    if (pressed) release_here();
    for (int i = 0; i < 5; ++i) key(KeyCode::Escape);
    close_dialogs();
    frame();
    click_at(WIDTH - 10.0f, HEIGHT - 10.0f);
    for (int i = 0; i < 5; ++i) frame(16ms);

    EXPECT_GT(seen_popups, 10);
    EXPECT_GT(seen_lists, 0);
    EXPECT_GT(seen_dialogs, 0);
    EXPECT_EQ(menu_popups(), 0u);
    EXPECT_EQ(lists(), 0u);
    EXPECT_FALSE(any_dialog_open());
    EXPECT_FALSE(bar().session_active());
    EXPECT_TRUE(MenuStack::entries().empty());
    EXPECT_EQ(tree.view_count(), resting_views);
    EXPECT_EQ(reactive::effect_count(), resting_effects);
}

}  // namespace
}  // namespace zelkor::menu::testing
