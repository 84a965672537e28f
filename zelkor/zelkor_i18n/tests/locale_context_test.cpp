#include "zelkor/zelkor_i18n/locale_context.h"

#include <gtest/gtest.h>

#include <thread>

namespace zelkor::i18n {
namespace {

TEST(CurrentLocale, FallsBackToEnUsWithoutALocale) {
    // The slot is per thread: a fresh thread has none installed, whatever earlier cases did.
    std::thread([] {
        EXPECT_EQ(current_locale_tag(), "en-US");
        EXPECT_DEATH(current_locale(), "i18n system not initialized! Call init_i18n\\(\\) first.");
    }).join();
}

TEST(CurrentLocale, FollowsTheThreadsSignal) {
    auto locale = init_i18n("de-CH");
    EXPECT_EQ(current_locale_tag(), "de-CH");
    EXPECT_EQ(current_locale().id(), locale.id());
    // Each UI thread has its own slot.
    std::string other;
    std::thread([&] { other = current_locale_tag(); }).join();
    EXPECT_EQ(other, "en-US");
}

}  // namespace
}  // namespace zelkor::i18n
