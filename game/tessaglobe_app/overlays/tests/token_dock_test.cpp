/*
 * Tests the token dock's drawing by recording it into an immediate renderer and checking
 * rectangles and texts by their order, then tests the manager and the overlay. The draw order
 * being checked is the panel first, then for each slot four outline edges, an optional square, the
 * key digit and the caption. Later tests drive TokenDockManager's version and frame requests by
 * hand, and mount the dock through the overlay rig to follow inventory changes and window resizes.
 */
#include "game/tessaglobe_app/overlays/token_dock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
using canvas::commands::DrawRect;
using canvas::commands::DrawText;
using testing::recorded;

// One fixed instant for every draw, so a pulse triggered at T0 is measured at its start.
const Instant T0 = std::chrono::steady_clock::now();
constexpr canvas::Rect AREA{100.0f, 50.0f, 800.0f, 500.0f};
// The panel: centred, 16 pixels above the bottom.
constexpr float PX = 100.0f + (800.0f - 648.0f) / 2.0f;
// With AREA this gives PX = 100 + 76 = 176 and PY = 550 - 108 = 442.
constexpr float PY = 50.0f + 500.0f - 16.0f - 92.0f;

// Draws onto an 800 × 500 surface. With a default GlowAnimator every square is drawn at rest.
std::vector<canvas::RenderCommand> draw(const TokenInventory& inventory,
                                        const GlowAnimator& glow = {}, Instant now = T0) {
    canvas::ImmediateRenderer renderer;
    record_token_dock(renderer, AREA, inventory, glow, now, 800, 500);
    return renderer.take_commands();
}

// The glow squares: 24 × 24, the only rectangles of that size.
std::vector<DrawRect> squares(const std::vector<canvas::RenderCommand>& commands) {
    std::vector<DrawRect> out;
    for (const DrawRect& r : recorded<DrawRect>(commands)) {
        // Exact float comparison is enough here because the dock draws the squares with literal
        // sizes.
        if (r.width == 24.0f && r.height == 24.0f) out.push_back(r);
    }
    return out;
}

// An empty inventory gives no squares, so the rectangles are the panel plus four one-pixel edges
// per slot, in the order top, bottom, left, right.
TEST(TokenDockTest, AnEmptyDockShowsTenDimNumberedSlots) {
    const auto commands = draw(TokenInventory{});
    const auto rects = recorded<DrawRect>(commands);
    ASSERT_EQ(rects.size(), 1u + 10u * 4u);
    EXPECT_EQ(rects[0].x, PX);
    EXPECT_EQ(rects[0].y, PY);
    EXPECT_EQ(rects[0].width, 648.0f);
    EXPECT_EQ(rects[0].height, 92.0f);
    EXPECT_EQ(rects[0].color, (canvas::Color{0.05f, 0.05f, 0.07f, 0.65f}));
    // The tenth slot's outline: left edge, right edge.
    const float sx = PX + 6.0f + 64.0f * 9.0f;
    // Index 1 + 9 × 4 is the tenth slot's top edge, so +2 is its left edge and +3 is its right
    // edge. The right edge sits at sx + 59 because the slot is 60 wide, with sx = 176 + 6 + 576 =
    // 758.
    EXPECT_EQ(rects[1 + 9 * 4 + 2].x, sx);
    EXPECT_EQ(rects[1 + 9 * 4 + 3].x, sx + 59.0f);
    EXPECT_FLOAT_EQ(rects[1 + 9 * 4].color.a, 0.12f);

    const auto texts = recorded<DrawText>(commands);
    // Each slot draws two texts, its key digit and then its caption, so slot i's texts sit at 2i
    // and 2i + 1.
    ASSERT_EQ(texts.size(), 20u);
    const std::string keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (std::size_t i = 0; i < 10; ++i) {
        const DrawText& key = texts[2 * i];
        const DrawText& caption = texts[2 * i + 1];
        const float slot_x = PX + 6.0f + 64.0f * static_cast<float>(i);
        EXPECT_EQ(key.text, keys[i]);
        EXPECT_FLOAT_EQ(key.x, slot_x + 26.1f);
        EXPECT_FLOAT_EQ(key.y, PY + 6.0f + 4.0f);
        EXPECT_EQ(key.font_size, 13.0f);
        // The dock stores WEIGHT_700 for the key font.
        EXPECT_EQ(key.font_weight, 4);
        EXPECT_FLOAT_EQ(key.color.a, 0.35f);
        EXPECT_EQ(caption.text, "(empty)");
        EXPECT_FLOAT_EQ(caption.x, slot_x + 2.0f);
        EXPECT_EQ(caption.font_size, 10.0f);
        EXPECT_FLOAT_EQ(caption.color.a, 0.2f);
    }
}

TEST(TokenDockTest, SlotsShowTheirKindCountAndGlowSquare) {
    // The expected captions show the starting stock: slots 0 to 3 hold Swap ×2, Double ×2, Triple
    // ×1 and ATM ×1, and slot 4 is empty.
    TokenInventory inventory = TokenInventory::new_for_lock_down();
    // The last Triple Play used: its slot stays, dim, without a square.
    inventory.spend_token(TokenKind::TriplePlay);
    const auto commands = draw(inventory);
    const auto texts = recorded<DrawText>(commands);
    struct Case {
        std::size_t slot;
        std::string caption;
        float alpha;
    };
    const Case cases[] = {{0, "Swap:2", 0.55f},
                          {1, "Double:2", 0.55f},
                          {2, "Triple:0", 0.25f},
                          {3, "ATM:1", 0.55f},
                          {4, "(empty)", 0.2f}};
    for (const Case& c : cases) {
        const DrawText& caption = texts[2 * c.slot + 1];
        EXPECT_EQ(caption.text, c.caption);
        EXPECT_FLOAT_EQ(caption.color.a, c.alpha) << c.caption;
        // Only a slot in stock brightens its key to 0.7. Spent and empty slots both keep the key
        // at 0.35.
        EXPECT_FLOAT_EQ(texts[2 * c.slot].color.a, c.alpha == 0.55f ? 0.7f : 0.35f) << c.caption;
    }
    // Squares only for the kinds in stock, in their group colours at rest.
    const auto lit = squares(commands);
    // The squares come in slot order: Swap, Double and ATM. The spent Triple has none.
    ASSERT_EQ(lit.size(), 3u);
    EXPECT_EQ(lit[0].color, (canvas::Color{0.3f, 0.55f, 0.85f, 0.9f}));
    EXPECT_EQ(lit[1].color, (canvas::Color{0.85f, 0.65f, 0.2f, 0.9f}));
    EXPECT_EQ(lit[2].color, (canvas::Color{0.3f, 0.75f, 0.35f, 0.9f}));
    // The square sits 18 px in from the slot's left edge, which centres 24 px in a 60 px slot, and
    // 22 px below its top.
    EXPECT_FLOAT_EQ(lit[1].x, PX + 6.0f + 64.0f + 18.0f);
    EXPECT_FLOAT_EQ(lit[1].y, PY + 6.0f + 22.0f);
    // Bright outline of a lit slot, dim of the spent one.
    const auto rects = recorded<DrawRect>(commands);
    // Rectangle 1 is slot 0's top edge. Slot 0 holds Swap in stock, so the edge uses the lit
    // alpha.
    EXPECT_FLOAT_EQ(rects[1].color.a, 0.25f);
}

TEST(TokenDockTest, EnduranceGlowBrightensDoubleAndTripleTogetherAndSaturates) {
    // The slots fill in grant order, so the squares come out as Double, Triple, Swap.
    TokenInventory inventory;
    inventory.grant_token(TokenKind::DoublePlay);
    inventory.grant_token(TokenKind::TriplePlay);
    inventory.grant_token(TokenKind::MagicSwap);
    GlowAnimator glow;
    glow.trigger(TokenGroup::Endurance, T0);
    // The draw is taken at the trigger instant itself.
    const auto lit = squares(draw(inventory, glow, T0));
    ASSERT_EQ(lit.size(), 3u);
    // Multiplier 2.5: 0.85 and 0.65 saturate at 1, 0.2 becomes 0.5.
    const canvas::Color bright{1.0f, 1.0f, 0.5f, 0.9f};
    EXPECT_EQ(lit[0].color, bright);
    EXPECT_EQ(lit[1].color, bright);
    EXPECT_EQ(lit[2].color, (canvas::Color{0.3f, 0.55f, 0.85f, 0.9f}));
}

// A tick before any viewport is set leaves the version at 0. The test then expects one bump from
// invalidate and one from the tick that notes the new rectangle.
TEST(TokenDockTest, TickFollowsTheViewportAndInvalidateBumps) {
    testing::install_bridge();
    auto viewport = std::make_shared<zelkor::base::SharedCell<canvas::Rect>>();
    TokenDockManager dock(SharedInventory{TokenInventory{}}, SharedGlow{GlowAnimator{}}, viewport);
    dock.tick();
    EXPECT_EQ(dock.version.get_untracked(), 0u);
    dock.invalidate();
    viewport->set(AREA);
    dock.tick();
    EXPECT_EQ(dock.version.get_untracked(), 2u);
}

TEST(TokenDockTest, TickAsksForFramesWhileASquarePulses) {
    testing::install_bridge();
    auto viewport = std::make_shared<zelkor::base::SharedCell<canvas::Rect>>();
    SharedGlow glow{GlowAnimator{}};
    TokenDockManager dock(SharedInventory{TokenInventory::new_for_lock_down()}, glow, viewport);
    (void)testing::take_frame_requests();
    dock.tick();
    EXPECT_FALSE(testing::take_frame_requests().now) << "at rest";
    glow.borrow_mut()->trigger(TokenGroup::Fortune, T0);
    dock.tick();
    EXPECT_TRUE(testing::take_frame_requests().now) << "pulsing";
    // Once the glow's own tick has passed the pulse's end, its pulse list is empty again, so the
    // dock's tick stops asking for frames.
    glow.borrow_mut()->tick(T0 + std::chrono::milliseconds(500));
    dock.tick();
    EXPECT_FALSE(testing::take_frame_requests().now) << "after the pulse";
}

TEST(TokenDockTest, OverlayShowsTheInventoryAndFollowsAGrowingWindow) {
    testing::OverlayRig rig;
    // Only the dock overlay is mounted, so the frame's first rectangle is the dock's panel and the
    // texts are only its twenty.
    rig.with_hud = rig.with_scroll = rig.with_toolbar = false;
    rig.mount();
    rig.frame();
    // Two frames settle the overlay before the inventory changes.
    rig.frame();
    rig.inventory.borrow_mut()->grant_token(TokenKind::Atm);
    // Without this invalidate, the new count would not trigger a structural pass.
    rig.dock.borrow()->invalidate();
    auto texts = recorded<DrawText>(rig.frame());
    ASSERT_EQ(texts.size(), 20u);
    // Text 7 is slot 3's caption. The starting ATM count of 1 plus the grant gives 2.
    EXPECT_EQ(texts[7].text, "ATM:2");
    // The dock's viewport is the board, which is the window minus the side panel.
    const float board_width = rig.width - testing::SIDE_PANEL_WIDTH;
    EXPECT_FLOAT_EQ(recorded<DrawRect>(rig.frame())[0].y, rig.height - 16.0f - 92.0f);

    rig.width += 200.0f;
    rig.height += 100.0f;
    rig.frame();
    const auto panel = recorded<DrawRect>(rig.frame())[0];
    // After the resize the panel is re-centred in the wider board, offset by the side panel, and
    // it stays 16 px above the new bottom.
    EXPECT_FLOAT_EQ(panel.x, testing::SIDE_PANEL_WIDTH + (board_width + 200.0f - 648.0f) / 2.0f);
    EXPECT_FLOAT_EQ(panel.y, rig.height - 16.0f - 92.0f);
}

}  // namespace
}  // namespace tessaglobe::app
