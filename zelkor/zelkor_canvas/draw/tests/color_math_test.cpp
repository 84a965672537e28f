#include "zelkor/zelkor_canvas/draw/color_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelkor::canvas {
namespace {

constexpr float EPS = 1e-4f;
constexpr float BYTE = 1.0f / 255.0f;

void expect_near(const Color& actual, const Color& expected, float tol = BYTE) {
    EXPECT_NEAR(actual.r, expected.r, tol);
    EXPECT_NEAR(actual.g, expected.g, tol);
    EXPECT_NEAR(actual.b, expected.b, tol);
    EXPECT_NEAR(actual.a, expected.a, tol);
}

float hue_distance(float a, float b) {
    float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

TEST(ColorMath, OklchOfPrimariesMatchesThePublishedValues) {
    struct Case {
        Color color;
        float l, c, h;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, 0.627955f, 0.257683f, 29.2339f},
        {{0, 1, 0, 1}, 0.866440f, 0.294827f, 142.4953f},
        {{0, 0, 1, 1}, 0.452014f, 0.313214f, 264.0520f},
        {{1, 1, 1, 1}, 1.0f, 0.0f, 0.0f},
        {{0, 0, 0, 1}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Oklch x = lch_of(c.color);
        EXPECT_NEAR(x.l, c.l, EPS);
        EXPECT_NEAR(x.c, c.c, EPS);
        EXPECT_NEAR(hue_distance(x.h, c.h), 0.0f, 0.01f);
    }
}

TEST(ColorMath, GreysHaveHueZeroAndRoundTrip) {
    for (float v : {0.0f, 0.07f, 0.5f, 0.96f, 1.0f}) {
        Color grey{v, v, v, 1.0f};
        Oklch x = lch_of(grey);
        EXPECT_EQ(x.c, 0.0f);
        EXPECT_EQ(x.h, 0.0f);
        expect_near(color_from_lch(x, 1.0f), grey, 1e-4f);
    }
}

TEST(ColorMath, BlendEndsAndLimits) {
    const Color a = Color::from_hex("#2196F3");
    const Color b = Color::from_hex("#FFB300");
    expect_near(blend(a, b, 0.0f), a);
    expect_near(blend(a, b, 1.0f), b);
    expect_near(blend(a, b, 1.5f), blend(a, b, 1.0f), 0.0f);
    expect_near(blend(a, b, -1.0f), blend(a, b, 0.0f), 0.0f);
    // Alpha interpolates linearly, each end limited first.
    EXPECT_NEAR(blend({1, 0, 0, 0.2f}, {1, 0, 0, 3.0f}, 0.5f).a, 0.6f, 1e-6f);
}

TEST(ColorMath, BlendTakesTheShorterHueArc) {
    // Two colours of equal lightness and chroma at 350 and 10 degrees: halfway is 0, not 180.
    Color h350 = color_from_lch({0.6f, 0.1f, 350.0f}, 1.0f);
    Color h10 = color_from_lch({0.6f, 0.1f, 10.0f}, 1.0f);
    Oklch mid = lch_of(blend(h350, h10, 0.5f));
    EXPECT_LT(hue_distance(mid.h, 0.0f), 0.5f);
}

TEST(ColorMath, LightnessOperations) {
    // A dull colour stays inside the sRGB gamut, so its lightness can be read back exactly.
    const Color accent = color_from_lch({0.6f, 0.03f, 250.0f}, 1.0f);
    Oklch x = lch_of(accent);
    EXPECT_NEAR(lch_of(darken(accent, 0.25f)).l, x.l * 0.75f, EPS);
    EXPECT_NEAR(lch_of(lighten(accent, 0.25f)).l, x.l + (1.0f - x.l) * 0.25f, EPS);
    EXPECT_NEAR(lch_of(darken(accent, 0.25f)).c, x.c, 1e-3f);
    // Only a grey becomes exactly black or white.
    expect_near(darken({0.5f, 0.5f, 0.5f, 1.0f}, 1.0f), {0, 0, 0, 1}, 1e-5f);
    expect_near(lighten({0.5f, 0.5f, 0.5f, 1.0f}, 1.0f), {1, 1, 1, 1}, 1e-4f);
    // A vivid colour pushed to lightness 0 keeps its chroma and is cut back into the gamut.
    Color cut = darken(Color::from_hex("#2196F3"), 1.0f);
    EXPECT_NE(cut, (Color{0, 0, 0, 1}));
    EXPECT_GT(cut.b, cut.r);
    // Out-of-range amounts act as their limits; alpha is the receiver's.
    expect_near(darken(accent, -0.5f), darken(accent, 0.0f), 0.0f);
    expect_near(lighten(accent, 7.0f), lighten(accent, 1.0f), 0.0f);
    EXPECT_EQ(darken({0.5f, 0.2f, 0.1f, 0.3f}, 0.2f).a, 0.3f);
}

TEST(ColorMath, ChromaOperations) {
    const Color vivid = Color::from_hex("#FF00FF");  // chroma above 0.4
    ASSERT_GT(lch_of(vivid).c, 0.3f);
    Color grey = desaturate(Color::from_hex("#2196F3"), 1.0f);
    EXPECT_NEAR(grey.r, grey.g, 1e-4f);
    EXPECT_NEAR(grey.g, grey.b, 1e-4f);
    EXPECT_NEAR(lch_of(grey).l, lch_of(Color::from_hex("#2196F3")).l, EPS);
    // saturate(1) sets chroma to exactly 0.4 before gamut clipping: a dull colour whose 0.4
    // version stays in gamut ends at 0.4.
    Color dull = color_from_lch({0.6f, 0.05f, 250.0f}, 1.0f);
    Oklch s = lch_of(saturate(dull, 0.25f));
    EXPECT_NEAR(s.c, 0.05f + 0.25f * 0.35f, 2e-3f);
}

TEST(ColorMath, HueOperations) {
    Color h10 = color_from_lch({0.6f, 0.1f, 10.0f}, 1.0f);
    EXPECT_LT(hue_distance(lch_of(shift_hue(h10, -30.0f)).h, 340.0f), 0.05f);
    expect_near(shift_hue(h10, 720.0f), h10, 1e-4f);
    Color h200 = color_from_lch({0.4f, 0.05f, 200.0f}, 0.5f);
    Color bent = bend_toward(h10, h200, 1.0f);
    Oklch b = lch_of(bent);
    EXPECT_LT(hue_distance(b.h, 200.0f), 0.1f);
    EXPECT_NEAR(b.l, 0.6f, EPS);
    EXPECT_NEAR(b.c, 0.1f, EPS);
    EXPECT_EQ(bent.a, 1.0f);
}

TEST(ColorMath, LuminanceAndContrastColour) {
    EXPECT_EQ(contrast_color(Color::from_hex("#F5F5F5")), (Color{0, 0, 0, 1}));
    EXPECT_EQ(contrast_color(Color::from_hex("#121212")), (Color{1, 1, 1, 1}));
    EXPECT_NEAR(luminance({1, 1, 1, 1}), 1.0f, EPS);
    EXPECT_EQ(luminance({2, 2, 2, 1}), 1.0f);
}

TEST(ColorMath, OutOfGamutResultsAreCutPerChannel) {
    Color c = lighten(Color::from_hex("#FF0000"), 0.5f);
    for (float ch : {c.r, c.g, c.b, c.a}) {
        EXPECT_GE(ch, 0.0f);
        EXPECT_LE(ch, 1.0f);
    }
    EXPECT_EQ(c.r, 1.0f);
}

}  // namespace
}  // namespace zelkor::canvas
