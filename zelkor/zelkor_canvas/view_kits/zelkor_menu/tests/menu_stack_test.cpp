/*
 * Tests the menu stack, which records open menus in depth order, each with the menu and item index
 * it was opened from. It also tests the navigation command queue and the light-dismiss signal. The
 * stack, the queue and the signal all persist across tests, so SetUp clears all three and replaces
 * the reactive update hooks with no-ops. The chain helper pushes four linked entries; each push
 * returns the new entry's depth, 0 to 3, and the tests then close, pop, look up and remove entries
 * against that chain.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_stack.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_event_router.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/submenu_commands.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::menu {
namespace {

using canvas::ViewId;

// Fixes the second field at 1 so tests name views by index alone; id(3) and id(9) are never pushed
// and stand for views that are not open.
ViewId id(std::uint32_t index) {
    return ViewId{index, 1};
}

class Stack : public ::testing::Test {
protected:
    void SetUp() override {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        MenuStack::clear();
        drain_commands();
        detail::reset_light_dismiss_signal();
    }
    // Clears again so that a test failing midway leaves no entries for the next one.
    void TearDown() override { MenuStack::clear(); }

    // A bar menu (1) with a submenu (2) of item 3, which has a submenu (4) of item 0, which has
    // a submenu (5) of item 1.
    void open_chain() {
        EXPECT_EQ(MenuStack::push({id(1), std::nullopt, std::nullopt}), 0u);
        EXPECT_EQ(MenuStack::push({id(2), 3, id(1)}), 1u);
        EXPECT_EQ(MenuStack::push({id(4), 0, id(2)}), 2u);
        EXPECT_EQ(MenuStack::push({id(5), 1, id(4)}), 3u);
    }
};

TEST_F(Stack, CascadeCloseReturnsTheMenuAndEverythingAboveItDeepestFirst) {
    open_chain();
    using Pair = std::pair<ViewId, std::optional<std::size_t>>;
    // id(2) sits at depth 1, so closing it takes depths 1 to 3, deepest first, each paired with
    // its parent item index: 5 at 1, 4 at 0, 2 at 3. The bar at depth 0 stays.
    EXPECT_EQ(cascade_close_menu(id(2)), (std::vector<Pair>{{id(5), 1}, {id(4), 0}, {id(2), 3}}));
    EXPECT_EQ(MenuStack::entries(),
              (std::vector<MenuStackEntry>{{id(1), std::nullopt, std::nullopt}}));
    EXPECT_TRUE(cascade_close_menu(id(9)).empty());  // not open: nothing changes
    EXPECT_EQ(MenuStack::entries().size(), 1u);
    // The bar has no parent, so its pair carries nullopt, and closing it empties the stack.
    EXPECT_EQ(cascade_close_menu(id(1)), (std::vector<Pair>{{id(1), std::nullopt}}));
    EXPECT_TRUE(MenuStack::entries().empty());
}

TEST_F(Stack, LookupsPopsAndRemoval) {
    open_chain();
    // The chain fills depths 0 to 3, so popping to depth 4 or beyond has nothing above it to
    // remove.
    EXPECT_TRUE(MenuStack::pop_to_depth(4).empty());
    EXPECT_TRUE(MenuStack::pop_to_depth(7).empty());
    const auto bar = MenuStack::get_entry(id(1));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->parent_item_index);
    EXPECT_FALSE(bar->parent_menu_id);
    const auto sub = MenuStack::get_entry(id(4));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->parent_item_index, 0u);
    EXPECT_EQ(sub->parent_menu_id, id(2));
    EXPECT_FALSE(MenuStack::get_entry(id(3)));

    MenuStack::push({id(4), 9, id(5)});  // the same view twice: the lower entry answers
    EXPECT_EQ(MenuStack::get_entry(id(4))->parent_item_index, 0u);

    // A popup that left by another road takes only its own entry away.
    EXPECT_TRUE(MenuStack::remove(id(2)));
    // The entry is already gone, so a second remove reports false.
    EXPECT_FALSE(MenuStack::remove(id(2)));
    // Five entries less the removed one leaves bar, 4, 5 and the duplicate 4 at depths 0 to 3.
    EXPECT_EQ(MenuStack::entries().size(), 4u);
    // Popping to depth 2 takes the two entries at depths 2 and 3, leaving two for clear to return.
    EXPECT_EQ(MenuStack::pop_to_depth(2).size(), 2u);
    EXPECT_EQ(MenuStack::clear().size(), 2u);
}

TEST_F(Stack, TheNavigationQueueHoldsOneOrderPerKindAndDrains) {
    // Only the newest command of each kind is kept, so 1000 FocusOpenMenu orders collapse into the
    // one carrying 999.
    for (std::size_t i = 0; i < 1000; ++i) queue_command({NavigationCommand::FocusOpenMenu{i}});
    EXPECT_EQ(queued_command_count(), 1u);
    EXPECT_EQ(drain_commands(),
              (std::vector<NavigationCommand>{{NavigationCommand::FocusOpenMenu{999}}}));
    EXPECT_EQ(queued_command_count(), 0u);
    EXPECT_TRUE(drain_commands().empty());
}

TEST_F(Stack, TheLightDismissSignalIsOnePerThreadAndMadeOnlyOnRequest) {
    EXPECT_FALSE(get_light_dismiss_signal());
    trigger_click_outside_dismiss();  // no signal: dropped
    EXPECT_FALSE(get_light_dismiss_signal());

    const LightDismissSignal first = get_or_create_light_dismiss_signal();
    const LightDismissSignal second = get_or_create_light_dismiss_signal();
    EXPECT_EQ(first.id(), second.id());
    EXPECT_EQ(first.get_untracked(), std::nullopt);

    int seen = 0;
    // The effect reads the signal tracked; seen counts one run at creation plus one per notified
    // change.
    const reactive::EffectId reader = reactive::create_effect_with_kind([&] {
        first.get();
        ++seen;
    });
    trigger_click_outside_dismiss();
    reactive::flush_sync();
    EXPECT_EQ(second.get_untracked(), CloseAllReason::ClickOutside);
    trigger_click_outside_dismiss();  // the same reason again still reaches the readers
    reactive::flush_sync();
    // One initial run plus two triggers gives 3, so a repeated equal value is not filtered out.
    EXPECT_EQ(seen, 3);
    reactive::dispose_effect(reader);
}

}  // namespace
}  // namespace zelkor::menu
