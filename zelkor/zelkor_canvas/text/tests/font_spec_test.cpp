/*
 * Checks the standard font specs, and that typography sizes resolve only through an installed
 * theme and follow changes to it. The theme slot is per thread, so the death checks run in a new
 * thread, while the later cases install light or dark defaults on the test thread.
 */
#include "zelkor/zelkor_canvas/text/font_spec.h"

#include <gtest/gtest.h>

#include <thread>

#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/structural_defaults.h"
#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

TEST(FontSpec, StandardSpecsHaveOneAddressAndTheirWeights) {
    // Each standard spec accessor returns the same object every time, which is why specs can be
    // compared by address.
    EXPECT_EQ(&BODY_FONT_NORMAL(), &BODY_FONT_NORMAL());
    EXPECT_NE(&BODY_FONT_NORMAL(), &BODY_FONT_BOLD());
    EXPECT_EQ(BODY_FONT_LIGHT().css_weight(), 300);
    EXPECT_EQ(BODY_FONT_NORMAL().css_weight(), 400);
    EXPECT_EQ(BODY_FONT_MEDIUM().css_weight(), 500);
    EXPECT_EQ(BODY_FONT_SEMIBOLD().css_weight(), 600);
    EXPECT_EQ(BODY_FONT_BOLD().css_weight(), 700);
    EXPECT_EQ(UI_FONT_SEMIBOLD().family, FontSpecFamily::Geist);
    EXPECT_EQ(UI_FONT_NORMAL().weight, FontSpecWeight::Normal);
}

TEST(TypographySize, StopsBeforeTheThemeIsInstalled) {
    // The slot is per thread: a fresh thread has none installed, whatever earlier cases did.
    std::thread([] {
        // Each call must stop the process with its message; the escaped parentheses are regex
        // syntax for EXPECT_DEATH.
        EXPECT_DEATH(resolve(TypographySize::Base),
                     "TypographySize::resolve\\(\\) called before theme initialization!");
        EXPECT_DEATH(from_size_token(UI_FONT_SEMIBOLD(), TypographySize::Lg),
                     "Ensure init_theme_system\\(\\) is called before any UI code runs.");
        EXPECT_DEATH(theme::theme_strict(),
                     "Theme system not initialized! Call init_theme_system\\(\\) first");
    }).join();
}

TEST(TypographySize, ResolvesThroughTheCanvasTheme) {
    theme::init_theme_system(theme::structural_defaults::light());
    const float want[] = {12, 14, 16, 18, 20, 24, 30};
    // The enumerators 0 to 6 map in order to the scale 12, 14, 16, 18, 20, 24, 30 from the light
    // structural defaults.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(resolve(static_cast<TypographySize>(i)), want[i]) << i;
    }
    // Lg resolves to 18 px with a line-height factor of 1.5, keeping the spec's address.
    SizedFontSpec sized = from_size_token(UI_FONT_SEMIBOLD(), TypographySize::Lg);
    EXPECT_EQ(sized.spec, &UI_FONT_SEMIBOLD());
    EXPECT_EQ(sized.size, 18.0f);
    EXPECT_EQ(sized.line_height, 1.5f);
}

TEST(TypographySize, AMemoFollowsTheTypeScale) {
    // No-op hooks are installed for queued updates and view processing before the memo is created;
    // flush_sync then runs the pending updates.
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
    auto signal = theme::init_theme_system(theme::structural_defaults::dark());
    auto lg = reactive::create_memo([] { return resolve(TypographySize::Lg); });
    EXPECT_EQ(lg.get(), 18.0f);
    signal.update([](theme::ThemeContext& context) {
        theme::Theme bigger = context.theme;
        // Entry 3 of the scale is the one Lg read as 18, so after the flush the memo reads 22.
        bigger.typography.font_sizes[3] = 22;
        context.set_theme(bigger);
    });
    reactive::flush_sync();
    EXPECT_EQ(lg.get(), 22.0f);
}

}  // namespace
}  // namespace zelkor::canvas
