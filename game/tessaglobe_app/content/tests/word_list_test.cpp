// The word list is not built before the first frame, and is built before the second one.

#include <gtest/gtest.h>

#include <memory>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/game_screen.h"
#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace tessaglobe::app {
namespace {

TEST(WordList, IsBuiltAfterTheFirstFrameAndBeforeTheSecond) {
    // The frame driver puts in the bridge that the screen's signals report to.
    zelkor::canvas::ViewTree tree;
    zelkor::canvas::FrameDriver driver(tree);
    zelkor::canvas::view_tree::theme::set_view_tree_theme(
        zelkor::canvas::view_tree::theme::create_minimal_test_theme());
    const auto content = std::make_unique<TessaglobeContent>(
        TessaglobeContent::create(3, zelkor::base::Random::from_seed(7)));
    const GameScreen screen = build_game_screen(*content);
    // Building the screen shows the (empty) current word without asking for the list.
    EXPECT_FALSE(content->dictionary->is_loaded());
    screen.handlers->tick();  // the first frame
    EXPECT_FALSE(content->dictionary->is_loaded());
    screen.handlers->tick();  // the second frame
    ASSERT_TRUE(content->dictionary->is_loaded());
    EXPECT_EQ(content->dictionary->get().word_count(), 267751u);
    EXPECT_TRUE(content->dictionary->is_valid_word("QUARTZ"));
}

}  // namespace
}  // namespace tessaglobe::app
