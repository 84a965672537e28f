#include "zelkor/zelkor_canvas/view_tree/locale_context.h"

#include <gtest/gtest.h>

#include <thread>

namespace zelkor::canvas {
namespace {

TEST(CurrentLocale, FallsBackToEnUsWithoutALocale) {
    // The slot is per thread: a fresh thread has none installed, whatever earlier cases did.
    std::thread([] {
        EXPECT_EQ(current_locale_tag(), "en-US");
        EXPECT_DEATH(current_locale(), "i18n system not initialized! Call init_i18n\\(\\) first.");
    }).join();
}

TEST(CurrentLocale, FollowsTheThreadsSignal) {
    // Set on a thread of its own, so the view tree's cases in this program keep the fallback.
    std::thread([] {
        auto locale = init_i18n("de-CH");
        EXPECT_EQ(current_locale_tag(), "de-CH");
        EXPECT_EQ(current_locale().id(), locale.id());
        // Each UI thread has its own slot.
        std::string other;
        std::thread([&] { other = current_locale_tag(); }).join();
        EXPECT_EQ(other, "en-US");
    }).join();
}

}  // namespace
}  // namespace zelkor::canvas
