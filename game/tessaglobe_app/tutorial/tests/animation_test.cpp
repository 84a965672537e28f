/*
 * Exercises the tutorial GIF writer against solid-colour PNG frames written into a temporary
 * folder. It covers how manifest duration hints become GIF delays, scaling to the fixed animation
 * width, per-frame local palettes, looping, and replacing the file only on success. It also checks
 * that a failing frame leaves the earlier animation untouched, that a lesson without frames loses
 * its animation, and that the up-to-date check compares the animation's age with the frames'. Each
 * test builds its frame list with the helper below and reads the result back through a structural
 * GIF parser and libgd's decoder.
 */
#include "game/tessaglobe_app/tutorial/animation.h"

#include <fmt/format.h>
#include <gd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "game/tessaglobe_app/tests/frame_png.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/tests/gif_structure.h"

namespace tessaglobe::app::testing {
namespace {

namespace fs = std::filesystem;

// A solid frame written as an RGBA PNG, as the screenshots are.
void write_png(const fs::path& path, int width, int height, Rgb color) {
    // Each frame is a single colour, so a test can tell from a palette alone which PNG ended up in
    // which GIF image.
    write_file(path, solid_png(width, height, color.r, color.g, color.b));
}

// Builds the manifest entry for frame n with the frame_NNN.png naming, so frame(2, 2500) names
// frame_002.png with a 2500 ms hint.
pedagogy::ManifestFrame frame(std::uint64_t n, std::uint32_t hint_ms) {
    pedagogy::ManifestFrame f;
    f.index = n;
    f.file = fmt::format("frame_{:03}.png", n);
    f.duration_hint_ms = hint_ms;
    return f;
}

// Palette quantisation may shift a colour slightly, so a match allows up to 8 per channel. RED
// (200,30,30) and BLUE (40,60,210) differ by 160 and 180 in two channels, so neither can pass for
// the other.
bool has_color_near(const std::vector<Rgb>& colors, Rgb want) {
    for (const Rgb& c : colors) {
        if (std::abs(c.r - want.r) <= 8 && std::abs(c.g - want.g) <= 8 &&
            std::abs(c.b - want.b) <= 8) {
            return true;
        }
    }
    return false;
}

constexpr Rgb RED{200, 30, 30};
constexpr Rgb GREEN{30, 180, 60};
constexpr Rgb BLUE{40, 60, 210};

// The cases expect the hint divided by ten and rounded half up (25 ms gives 3). A zero hint
// becomes the default hold, and tiny hints (1 and 14 ms) get a floor of 2 centiseconds. The
// ceiling is 65535, the largest value the GIF's 16-bit delay field holds.
TEST(TutorialGif, DelaysFollowTheHintsWithADefaultAndViewerLimits) {
    struct Case {
        std::uint32_t hint_ms;
        std::uint16_t centiseconds;
    };
    for (const Case& c :
         {Case{0, DEFAULT_FRAME_HOLD_MS / 10}, Case{1200, 120}, Case{2500, 250}, Case{1, 2},
          Case{14, 2}, Case{25, 3}, Case{655350, 65535}, Case{4'000'000'000u, 65535}}) {
        EXPECT_EQ(gif_delay_centiseconds(c.hint_ms), c.centiseconds) << c.hint_ms;
    }
}

// Three 1500x900 frames are scaled to the 600-pixel width with the aspect kept: 900 * 600 / 1500 =
// 360 rows.
TEST(TutorialGif, FramesInOrderScaledLoopingEachWithItsPaletteAndDelay) {
    TempFolder tmp;
    write_png(tmp.path() / "frame_000.png", 1500, 900, RED);
    write_png(tmp.path() / "frame_001.png", 1500, 900, GREEN);
    write_png(tmp.path() / "frame_002.png", 1500, 900, BLUE);
    const std::vector<pedagogy::ManifestFrame> frames{frame(0, 1200), frame(1, 0), frame(2, 2500)};

    const auto summary = write_tutorial_gif(tmp.path(), frames);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->frames, 3u);
    EXPECT_EQ(summary->width, 600u);
    EXPECT_EQ(summary->height, 360u);

    const std::string bytes = read_file(tmp.path() / "tutorial.gif");
    EXPECT_EQ(summary->bytes, bytes.size());
    std::string error;
    const auto gif = read_gif_structure(bytes, &error);
    ASSERT_TRUE(gif) << error;
    EXPECT_TRUE(gif->trailer);
    EXPECT_EQ(gif->width, 600);
    EXPECT_EQ(gif->height, 360);
    // A loop count of 0 in the GIF's looping extension means repeat forever.
    EXPECT_EQ(gif->loops, std::optional<std::uint16_t>(0));
    // No global colour table: every image carries its own palette. The loop below checks that it
    // holds that frame's colour and neither of the other two.
    EXPECT_FALSE(gif->global_colors);
    ASSERT_EQ(gif->images.size(), 3u);
    // Frame 1 was given a zero hint, so its delay is expected to be the default hold.
    const std::uint16_t delays[] = {120, DEFAULT_FRAME_HOLD_MS / 10, 250};
    const Rgb colors[] = {RED, GREEN, BLUE};
    for (std::size_t i = 0; i < 3; ++i) {
        const GifImage& image = gif->images[i];
        EXPECT_EQ(image.left, 0);
        EXPECT_EQ(image.top, 0);
        EXPECT_EQ(image.width, 600);
        EXPECT_EQ(image.height, 360);
        EXPECT_EQ(image.delay, delays[i]) << i;
        EXPECT_TRUE(has_color_near(image.local_colors, colors[i])) << i;
        for (std::size_t j = 0; j < 3; ++j) {
            if (j == i) continue;
            EXPECT_FALSE(has_color_near(image.local_colors, colors[j])) << i << j;
        }
    }

    // The first frame decodes to the first PNG's colour.
    gdImagePtr first =
        gdImageCreateFromGifPtr(static_cast<int>(bytes.size()), const_cast<char*>(bytes.data()));
    ASSERT_NE(first, nullptr);
    const int pixel = gdImageGetPixel(first, 400, 300);
    EXPECT_NEAR(gdImageRed(first, pixel), RED.r, 8);
    EXPECT_NEAR(gdImageGreen(first, pixel), RED.g, 8);
    EXPECT_NEAR(gdImageBlue(first, pixel), RED.b, 8);
    gdImageDestroy(first);

    // Written under a temporary name and renamed: nothing else is left in the folder.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.path())) ++files;
    // Four entries: the three PNGs and tutorial.gif, so no temporary file survived the rename.
    EXPECT_EQ(files, 4u);
}

// A 320-pixel frame is narrower than the target width and is expected to keep its size, not be
// upscaled.
TEST(TutorialGif, NarrowFramesKeepTheirSize) {
    TempFolder tmp;
    write_png(tmp.path() / "frame_000.png", 320, 200, RED);
    const std::vector<pedagogy::ManifestFrame> frames{frame(0, 1000)};
    const auto summary = write_tutorial_gif(tmp.path(), frames);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->width, 320u);
    EXPECT_EQ(summary->height, 200u);
}

TEST(TutorialGif, AFrameThatCannotBeReadLeavesTheEarlierAnimation) {
    struct Case {
        std::string name;
        std::string file;
        std::string contents;  // empty: the file is not written
        std::string error_has;
    };
    // Each case breaks only the second frame while the first is valid. tutorial.gif still holding
    // its old text therefore shows that a failure after a good frame does not touch the existing
    // file. The last case expects a name climbing out of the folder to be rejected by name alone.
    const std::vector<Case> cases{
        {"missing", "frame_001.png", "", "No such file or directory"},
        {"not a PNG", "frame_001.png", "this is no image", "not a readable PNG"},
        {"outside the folder", "../frame_001.png", "", "is not a frame file name"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        write_png(tmp.path() / "frame_000.png", 200, 100, RED);
        write_file(tmp.path() / "tutorial.gif", "the earlier animation");
        if (!c.contents.empty()) write_file(tmp.path() / c.file, c.contents);
        std::vector<pedagogy::ManifestFrame> frames{frame(0, 1000), frame(1, 1000)};
        frames[1].file = c.file;
        const auto summary = write_tutorial_gif(tmp.path(), frames);
        ASSERT_FALSE(summary) << c.name;
        EXPECT_NE(summary.error().find(c.error_has), std::string::npos)
            << c.name << ": " << summary.error();
        EXPECT_EQ(read_file(tmp.path() / "tutorial.gif"), "the earlier animation") << c.name;
    }
}

// An empty frame list succeeds with zero frames and deletes a stale animation rather than keeping
// it.
TEST(TutorialGif, ALessonWithoutFramesHasNoAnimation) {
    TempFolder tmp;
    write_file(tmp.path() / "tutorial.gif", "left from a lesson that had frames");
    const auto summary = write_tutorial_gif(tmp.path(), {});
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->frames, 0u);
    EXPECT_FALSE(fs::exists(tmp.path() / "tutorial.gif"));
}

// The expected states run as follows. An empty list gives NoFrames, and a missing frame gives an
// error naming that file. The state is Due when every frame exists but the GIF is absent or older
// than some frame, and UpToDate right after writing.
TEST(TutorialGif, StateFollowsTheFramesAndTheAnimationsAge) {
    TempFolder tmp;
    const std::vector<pedagogy::ManifestFrame> frames{frame(0, 1000), frame(1, 1000)};
    EXPECT_EQ(tutorial_gif_state(tmp.path(), {}), GifState::NoFrames);
    write_png(tmp.path() / "frame_000.png", 200, 100, RED);
    const auto missing = tutorial_gif_state(tmp.path(), frames);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("frame_001.png"), std::string::npos) << missing.error();

    write_png(tmp.path() / "frame_001.png", 200, 100, GREEN);
    EXPECT_EQ(tutorial_gif_state(tmp.path(), frames), GifState::Due);
    ASSERT_TRUE(write_tutorial_gif(tmp.path(), frames));
    EXPECT_EQ(tutorial_gif_state(tmp.path(), frames), GifState::UpToDate);

    const auto gif_time = fs::last_write_time(tmp.path() / "tutorial.gif");
    // Pushing one frame's modification time two seconds past the GIF's makes the animation stale
    // again without waiting on the clock.
    fs::last_write_time(tmp.path() / "frame_001.png", gif_time + std::chrono::seconds(2));
    EXPECT_EQ(tutorial_gif_state(tmp.path(), frames), GifState::Due);
}

}  // namespace
}  // namespace tessaglobe::app::testing
