/*
 * Tests the icon service from end to end: lookup in the three embedded sets, recolouring of the
 * built document, rasterising into premultiplied RGBA, colour formatting, left anchoring, and the
 * error kinds and texts. coverage sums up a pixel buffer by counting opaque and partly covered
 * pixels and checking premultiplication, and most tests assert on those counts rather than on
 * exact pixels. The two death tests run in a re-executed child process, so they see a process
 * where nothing has been drawn yet and can change its environment without touching the other
 * tests.
 */
#include "zelkor/zelkor_canvas/icons/icon_cache.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zelkor/zelkor_canvas/icons/svg_icons.h"

namespace zelkor::canvas::icons {
namespace {

// Opaque red. color_text turns it into "#FF0000", the text the document tests search for.
constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};

// The summary that coverage returns; fully transparent pixels are counted in neither count.
struct Coverage {
    std::size_t opaque = 0;     // alpha 255
    std::size_t partial = 0;    // 0 < alpha < 255
    bool premultiplied = true;  // every colour channel <= alpha
};

// Walks the buffer four bytes at a time; each pixel's alpha is its fourth byte.
Coverage coverage(const IconPixels& pixels) {
    Coverage c;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const std::uint8_t a = pixels[i + 3];
        if (a == 255) ++c.opaque;
        if (a > 0 && a < 255) ++c.partial;
        // A premultiplied channel can never exceed alpha, so one channel above it (e.g. red 200 at
        // alpha 100) clears the flag for the rest of the buffer.
        for (int k = 0; k < 3; ++k) c.premultiplied &= pixels[i + k] <= a;
    }
    return c;
}

// Whether the process has librsvg mapped.
bool svg_library_mapped() {
    // Reads the process's memory map, which lists every mapped shared object by path; this file
    // exists only on Linux.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("librsvg") != std::string::npos;
}

// Passes only if librsvg is not mapped before the first render_svg, the 4 × 4 red square comes out
// with an opaque first pixel, and the library is mapped afterwards.
TEST(IconCache, TheSvgLibraryIsLoadedByTheFirstIconDrawn) {
    // A fresh process (the test program run again for this test alone), where no icon has been
    // drawn yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only when every condition holds, 1 otherwise, and
    // no output is expected.
    EXPECT_EXIT(
        {
            const bool before = svg_library_mapped();
            const auto pixels = render_svg(
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" )"
                R"(height="4" fill="red"/></svg>)",
                4, 4);
            const bool drawn = pixels && (*pixels)[3] == 255;
            std::exit(!before && drawn && svg_library_mapped() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A locale variable that is not UTF-8 (LC_ALL and the like set to stray bytes) is dropped with
// a warning: the SVG library would otherwise stop the program when it draws its first icon.
TEST(IconCache, ALocaleVariableThatIsNotUtf8DoesNotStopTheProgram) {
    // Threadsafe death tests re-execute the test binary, so each child starts without the
    // libraries or locale state the parent has set up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each variable gets a child process of its own, so one variable's setting never reaches the
    // next case.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        SCOPED_TRACE(name);
        // Success needs three things: the red square is drawn, the offending variable is gone from
        // the environment, and LC_CTYPE still reads C.UTF-8, so only the bad variable is dropped.
        EXPECT_EXIT(
            {
                ::setenv("LC_CTYPE", "C.UTF-8", 1);
                ::setenv(name, "de_DE\xff", 1);
                const auto pixels =
                    render_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect )"
                               R"(width="4" height="4" fill="red"/></svg>)",
                               4, 4);
                const bool drawn = pixels && (*pixels)[3] == 255;
                std::exit(drawn && std::getenv(name) == nullptr &&
                                  std::string(std::getenv("LC_CTYPE")) == "C.UTF-8"
                              ? 0
                              : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Checks each set's count against its array, that every listed name resolves, and that outline
// records keep the 24-unit view box and the carried stroke width.
TEST(IconSets, HoldExactlyTheTabledNames) {
    EXPECT_EQ(outline_icon_names().size(), 111u);
    EXPECT_EQ(solid_icon_names().size(), 72u);
    EXPECT_EQ(feather_icon_names().size(), 7u);
    for (auto name : outline_icon_names()) {
        const IconRecord* record = get_outline_icon(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->view_box, "0 0 24 24") << name;
        // The stroke of the published root element is carried by the record.
        EXPECT_NE(record->svg.find("stroke-width=\"1.5\""), std::string::npos) << name;
    }
    for (auto name : solid_icon_names()) EXPECT_NE(get_solid_icon(name), nullptr) << name;
    // Lookup is exact: a capitalised name misses, and so does a name that neither set holds.
    EXPECT_EQ(get_outline_icon("Home"), nullptr);
    EXPECT_EQ(get_outline_icon("rocket"), nullptr);
    EXPECT_EQ(get_solid_icon("printer"), nullptr);  // in the outline set only
}

// The built document has a root of its own with fill="none" and the outline's view box. Its stroke
// becomes the hex colour, with no currentColor left.
TEST(IconCache, OutlineIconIsRecolouredThroughItsStroke) {
    auto document = IconCache::instance().icon_document("heroicons-outline:home", RED);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->starts_with(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">)"));
    EXPECT_NE(document->find(R"(stroke="#FF0000")"), std::string::npos);
    EXPECT_EQ(document->find("currentColor"), std::string::npos);

    auto pixels = IconCache::instance().get_icon("heroicons-outline:home", 48, 48, RED);
    ASSERT_TRUE(pixels);
    // 48 × 48 pixels at four bytes each gives 9216 bytes.
    ASSERT_EQ(pixels->size(), 48u * 48u * 4u);
    const Coverage c = coverage(*pixels);
    EXPECT_GT(c.opaque, 50u);
    EXPECT_TRUE(c.premultiplied);
    // Every fully opaque pixel must be exactly red; at alpha 255, premultiplication leaves the
    // channels unchanged.
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        if ((*pixels)[i + 3] == 255) {
            EXPECT_EQ((*pixels)[i], 255);
            EXPECT_EQ((*pixels)[i + 1], 0);
            EXPECT_EQ((*pixels)[i + 2], 0);
        }
    }
    EXPECT_EQ((*pixels)[3], 0);  // the top-left corner stays transparent
}

// The solid document carries the colour as the root fill instead of a stroke.
TEST(IconCache, SolidIconIsFilledThroughTheRootFill) {
    auto document = IconCache::instance().icon_document("heroicons-solid:home", RED);
    ASSERT_TRUE(document);
    EXPECT_NE(document->find(R"(fill="#FF0000")"), std::string::npos);
    auto pixels = IconCache::instance().get_icon("heroicons-solid:home", 24, 24, RED);
    ASSERT_TRUE(pixels);
    // Filled shapes cover far more than an outline.
    EXPECT_GT(coverage(*pixels).opaque, 100u);
    auto outline = IconCache::instance().get_icon("heroicons-outline:home", 24, 24, RED);
    ASSERT_TRUE(outline);
    // At the same 24 × 24 size, the solid icon must cover more than twice as many opaque pixels as
    // the outline one.
    EXPECT_GT(coverage(*pixels).opaque, 2 * coverage(*outline).opaque);
}

// Each Feather icon must show more than 20 covered pixels at 24 × 24 in each of four colours,
// black and white among them.
TEST(IconCache, FeatherIconsAreVisibleInEveryColour) {
    for (auto name : feather_icon_names()) {
        for (Color color :
             {RED, Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, Color{0.2f, 0.6f, 0.9f, 1}}) {
            auto pixels =
                IconCache::instance().get_icon(fmt::format("feather:{}", name), 24, 24, color);
            ASSERT_TRUE(pixels) << name;
            // Partly covered edge pixels count as well as opaque ones.
            EXPECT_GT(coverage(*pixels).opaque + coverage(*pixels).partial, 20u) << name;
        }
    }
}

// Worked cases: 0.0039 × 255 = 0.99 rounds to 1 (01), 0.2 × 255 = 51 (33), and 1.7 and -0.3 clamp
// to FF and 00.
TEST(IconCache, ColourTextRoundsAndClamps) {
    struct Case {
        Color color;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, "#FF0000"},
        {{0.5f, 0.5f, 0.5f, 0}, "#808080"},  // 127.5 rounds up; alpha unused
        {{1.7f, -0.3f, 0.0f, 1}, "#FF0000"},
        {{0.0039f, 0.2f, 1.0f, 1}, "#0133FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(color_text(c.color), c.text);
}

// Each bad id or size must fail with the exact SvgError::text output. Ids with no colon or two
// colons are malformed; an empty name after the colon reaches the set lookup; an unknown prefix is
// reported as the library; a width of 0 fails when the pixmap is created.
TEST(IconCache, LookupAndRasterFailuresCarryTheirText) {
    struct Case {
        const char* id;
        std::uint32_t width;
        const char* text;
    };
    const Case cases[] = {
        {"home", 24, "Icon not found: Invalid icon ID format: home"},
        {"heroicons-outline:home:extra", 24,
         "Icon not found: Invalid icon ID format: heroicons-outline:home:extra"},
        {"heroicons-outline:", 24, "Icon not found: Unknown heroicons-outline icon: "},
        {"heroicons-outline:rocket", 24, "Icon not found: Unknown heroicons-outline icon: rocket"},
        {"heroicons-solid:printer", 24, "Icon not found: Unknown heroicons-solid icon: printer"},
        {"feather:activity", 24, "Icon not found: Unknown feather icon: activity"},
        {"material:home", 24, "Icon not found: Unknown icon library: material"},
        {"heroicons-outline:home", 0, "SVG render error: Failed to create pixmap"},
    };
    for (const auto& c : cases) {
        auto result = IconCache::instance().get_icon(c.id, c.width, 24, RED);
        ASSERT_FALSE(result) << c.id;
        EXPECT_EQ(result.error().text(), c.text);
    }
    // A truncated document fails while parsing, not while rendering.
    auto parse = render_svg("<svg", 8, 8);
    ASSERT_FALSE(parse);
    EXPECT_EQ(parse.error().kind, SvgError::Kind::ParseError);
}

// A 48 × 24 target. With a square view box, the smaller ratio fits the icon to the 24-pixel
// height, so it fills only columns 0–23 and the right half must stay transparent.
TEST(IconCache, WiderTargetAnchorsTheIconAtTheLeft) {
    auto pixels = IconCache::instance().get_icon("heroicons-solid:stop", 48, 24, RED);
    ASSERT_TRUE(pixels);
    std::size_t right_half = 0;
    std::size_t left_half = 0;
    for (std::uint32_t y = 0; y < 24; ++y) {
        for (std::uint32_t x = 0; x < 48; ++x) {
            // Pixel (x, y) starts at byte (y × 48 + x) × 4, and its alpha is three bytes further
            // on; e.g. (24, 0) reads byte 99.
            const bool covered = (*pixels)[(y * 48 + x) * 4 + 3] != 0;
            (x < 24 ? left_half : right_half) += covered;
        }
    }
    EXPECT_GT(left_half, 100u);
    EXPECT_EQ(right_half, 0u);
}

}  // namespace
}  // namespace zelkor::canvas::icons
