#include <gtest/gtest.h>

#include <cstddef>

#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_reactive/diagnostics.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::canvas::KeyCode;

// What a closed menu could leave behind: views, effects, the effects' subscriptions and the
// views' signal dependencies.
struct Census {
    std::size_t views = 0;
    std::size_t effects = 0;
    std::size_t subscriptions = 0;
    std::size_t view_dependencies = 0;

    bool operator==(const Census&) const = default;
};

void PrintTo(const Census& c, std::ostream* out) {
    *out << "{views " << c.views << ", effects " << c.effects << ", subscriptions "
         << c.subscriptions << ", view dependencies " << c.view_dependencies << "}";
}

class MenuLifetime : public ShellGame {
protected:
    Census census() const {
        Census c;
        c.views = tree.view_count();
        c.effects = zelkor::reactive::effect_count();
        for (const auto& [signal, subscribers] :
             zelkor::reactive::export_dependency_graph().signal_subscribers) {
            c.subscriptions += subscribers.size();
        }
        c.view_dependencies = zelkor::canvas::view_signal_registry().borrow()->dependency_count() +
                              zelkor::canvas::layout_registry().borrow()->dependency_count();
        return c;
    }

    // Opens the title's menu, then closes it with Escape or with a second click on its title,
    // and clicks Screenshot, which moves the focus and so writes the Edit menu's flags.
    void open_and_close(zelkor::canvas::ViewId title, bool by_escape) {
        route_click(title);
        ASSERT_EQ(popups().size(), 1u);
        if (by_escape) {
            key(KeyCode::Escape);
        } else {
            route_click(title);
        }
        frame();
        ASSERT_TRUE(popups().empty());
        route_click(screenshot_button());
    }
};

TEST_F(MenuLifetime, OpeningAndClosingEachMenuAHundredTimesLeavesNothingBehind) {
    const auto titles = menu_titles();
    ASSERT_EQ(titles.size(), 4u);
    // Once first, so that what lives for the whole run (the shared row columns, the
    // screenshot's folder) exists before counting.
    for (const auto title : titles) open_and_close(title, true);
    const Census before = census();

    zelkor::log::Capture capture;
    for (int round = 0; round < 100; ++round) {
        for (const auto title : titles) {
            open_and_close(title, round % 2 == 0);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(census(), before);
    EXPECT_FALSE(capture.contains("NOT FOUND in states"));
}

}  // namespace
}  // namespace tessaglobe::app::testing
