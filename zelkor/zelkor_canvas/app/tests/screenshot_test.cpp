/*
 * Tests the screenshot path from GPU texture to file. The file tests write gradient images through
 * save_image into a mkdtemp folder and read them back with load_png. They check that the pixels
 * come back unchanged, that a failed save leaves neither the target nor a temporary file behind,
 * that an earlier file survives a failed save, and that the error names the cause. The read-back
 * tests make a headless GPU context, clear a texture to a known colour and check read_back_rgba
 * and capture_screenshot_to_path against it, including an odd width whose copied rows are padded.
 */
#include "zelkor/zelkor_canvas/app/screenshot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"

namespace zelkor::canvas {
namespace {

namespace fs = std::filesystem;

// Pixel (x, y) is x, y, x ^ y, 200, each narrowed to a byte; because the channels differ, swapped
// channels or shifted rows show up as unequal pixels.
RgbaImage gradient(std::uint32_t width, std::uint32_t height) {
    RgbaImage image{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(x ^ y), 200});
        }
    }
    return image;
}

// Recursive, so a file left in a new subfolder, or under a temporary name, is still found; folders
// themselves are not listed.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

class ScreenshotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelkor_screenshot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ScreenshotFiles, APngIsWrittenIntoNewFoldersAndReadsBackUnchanged) {
    const RgbaImage image = gradient(37, 19);
    // An upper-case extension and two folders that do not exist yet: the save succeeds only if the
    // extension is matched in any case and the parents are created.
    const fs::path path = folder / "deep" / "er" / "shot.PNG";
    ASSERT_TRUE(save_image(path, image));
    auto back = load_png(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 37u);
    EXPECT_EQ(back->height, 19u);
    EXPECT_EQ(back->pixels, image.pixels);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{path});
}

TEST_F(ScreenshotFiles, NamesUpToTheFileNameLimitSave) {
    // Lengths include the four-byte ".png", giving names of 246 and 255 bytes; 255 bytes is the
    // usual single-name limit on Linux file systems.
    for (const std::size_t length : {246u, 255u}) {
        const fs::path path = folder / (std::string(length - 4, 'n') + ".png");
        ASSERT_TRUE(save_image(path, gradient(3, 2))) << length;
        EXPECT_TRUE(load_png(path)) << length;
        // The saved file must grant its owner read permission.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);
        fs::remove(path);
    }
    EXPECT_TRUE(files_in(folder).empty());
}

TEST_F(ScreenshotFiles, APathThatCannotBeWrittenFailsAndLeavesNothing) {
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    // A path with no extension and one ending in .jpg select no supported format; a path under the
    // regular file "blocker" cannot be created; the trailing empty component makes the last path
    // end in a separator, so it names a folder rather than a file.
    const fs::path cases[] = {folder / "no_extension", folder / "picture.jpg",
                              folder / "blocker" / "shot.png", folder / "dir.png" / ""};
    for (const fs::path& path : cases) {
        auto saved = save_image(path, gradient(4, 4));
        EXPECT_FALSE(saved) << path;
        // Only a regular file at the path counts as left behind, because making the parents of
        // "dir.png/" may create dir.png as a folder.
        EXPECT_FALSE(fs::exists(path) && fs::is_regular_file(path)) << path;
    }
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{folder / "blocker"});
    // blocker holds plain text, so loading it as a PNG fails.
    EXPECT_FALSE(load_png(folder / "blocker"));
}

TEST_F(ScreenshotFiles, AFailedWriteKeepsTheEarlierFile) {
    const fs::path path = folder / "keep.png";
    ASSERT_TRUE(save_image(path, gradient(8, 8)));
    RgbaImage broken = gradient(8, 8);
    // Ten bytes where an 8 x 8 image needs 256, so this save fails and the file written just
    // before must come back with its first pixels.
    broken.pixels.resize(10);
    EXPECT_FALSE(save_image(path, broken));
    auto back = load_png(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, gradient(8, 8).pixels);
}

// A write that fails says why in the system's words, whoever runs it (root included): a
// file-size limit (the signal it raises ignored, as a full disk returns an error) and a
// folder that is a file. Nothing is left behind.
TEST_F(ScreenshotFiles, AFailedWriteNamesItsCause) {
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    struct Case {
        std::string name;
        fs::path path;
        rlim_t size_limit;  // RLIM_INFINITY: none
        std::string cause;
    };
    // The 200-byte limit is below what this 64 x 64 image's file needs, as the expected failure
    // requires; a limit of 0 fails at the first byte; the blocker case needs no limit, which is
    // why it uses RLIM_INFINITY.
    const Case cases[] = {
        {"file-size limit", folder / "big.png", 200, "File too large"},
        {"no room at all", folder / "none.png", 0, "File too large"},
        {"folder is a file", folder / "blocker" / "shot.png", RLIM_INFINITY, "Not a directory"},
    };
    for (const Case& c : cases) {
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the
        // signal ignored, the write fails with EFBIG ("File too large"), the same way a full disk
        // returns an error.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit;
        // Only the soft limit is lowered and the hard limit is kept, so the limit can be restored
        // below without privileges.
        if (c.size_limit != RLIM_INFINITY) limit.rlim_cur = c.size_limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const auto saved = save_image(c.path, gradient(64, 64));
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        // The limit and the handler are both restored before any assertion, because a failing
        // ASSERT returns early and would leave them set for the tests that follow.
        std::signal(SIGXFSZ, old_handler);
        ASSERT_FALSE(saved) << c.name;
        EXPECT_NE(saved.error().find(c.cause), std::string::npos)
            << c.name << ": " << saved.error();
        // Besides the cause, the error must contain the file's name.
        EXPECT_NE(saved.error().find(c.path.filename().string()), std::string::npos)
            << c.name << ": " << saved.error();
    }
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{folder / "blocker"});
}

class ScreenshotReadback : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless context renders without a window; if it cannot be created, the test stops
        // before any texture is made.
        auto created = gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
    }

    // Creates a texture that can be a render target, a copy source and a copy destination, clears
    // it to color with a single render pass, and submits that pass. The braces end the pass
    // object's life before the encoder is submitted.
    std::shared_ptr<gpu::Texture> cleared(gpu::TextureFormat format, std::uint32_t width,
                                          std::uint32_t height, gpu::Color64 color) {
        gpu::Device& device = *context->device();
        auto texture = device.create_texture({.label = "Frame",
                                              .size = {width, height, 1},
                                              .format = format,
                                              .usage = gpu::TextureUsage::RENDER_ATTACHMENT |
                                                       gpu::TextureUsage::COPY_SRC |
                                                       gpu::TextureUsage::COPY_DST});
        auto encoder = device.create_command_encoder("Clear");
        {
            auto pass = encoder.begin_render_pass(
                {"Clear", gpu::RenderPassColorAttachment{device.create_view(texture), nullptr,
                                                         gpu::LoadOp::Clear, color}});
        }
        device.queue().submit(encoder);
        return texture;
    }

    std::unique_ptr<gpu::HeadlessContext> context;
};

TEST_F(ScreenshotReadback, RedStaysRedWhateverTheSurfaceByteOrder) {
    // Both byte orders are cleared to pure red; byte 0 at 255 and byte 2 at 0 show that the
    // blue-first texture was reordered and the red-first one kept as it was.
    for (gpu::TextureFormat format :
         {gpu::TextureFormat::Bgra8Unorm, gpu::TextureFormat::Rgba8Unorm}) {
        auto texture = cleared(format, 5, 3, {1.0, 0.0, 0.0, 1.0});
        const RgbaImage image = read_back_rgba(*context->device(), *texture);
        ASSERT_EQ(image.pixels.size(), 5u * 3u * 4u);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            EXPECT_EQ(image.pixels[i], 255) << gpu::format_name(format);
            EXPECT_EQ(image.pixels[i + 1], 0);
            EXPECT_EQ(image.pixels[i + 2], 0) << gpu::format_name(format);
            EXPECT_EQ(image.pixels[i + 3], 255);
        }
    }
}

TEST_F(ScreenshotReadback, AnOddWidthSavesWithoutSkew) {
    // 1001 pixels make 4004-byte rows, padded to 4096 in the copy.
    const std::uint32_t width = 1001;
    const std::uint32_t height = 3;
    auto texture = cleared(gpu::TextureFormat::Bgra8Unorm, width, height, {0, 0, 0, 1});
    // The data is in BGRA order: blue y * 50, green x % 251, red x / 4. Each value stays under 256
    // for x up to 1000 (1000 / 4 = 250) and y up to 2.
    std::vector<std::uint8_t> bgra;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            bgra.insert(bgra.end(),
                        {static_cast<std::uint8_t>(y * 50), static_cast<std::uint8_t>(x % 251),
                         static_cast<std::uint8_t>(x / 4), 255});
        }
    }
    // Rows are handed over tightly packed at width * 4 = 4004 bytes; the padding to 4096 happens
    // only in the copy back.
    context->device()->queue().write_texture(*texture, 0, {}, bgra, width * 4, {width, height, 1});
    const RgbaImage image = read_back_rgba(*context->device(), *texture);
    char pattern[] = "/tmp/zelkor_skew_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path path = fs::path(pattern) / "odd.png";
    // Standard output is captured before the capture runs, so the confirmation line can be looked
    // for afterwards.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(capture_screenshot_to_path(*context->device(), *texture, path.string()));
    // Log lines share standard output with the confirmation; the confirmation is a line of its own.
    const std::string out = "\n" + testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nScreenshot saved to: " + path.string() + "\n"), std::string::npos) << out;
    auto back = load_png(path);
    fs::remove_all(pattern);
    ASSERT_TRUE(back);
    // The saved file matches the read-back byte for byte, so saving adds no skew of its own.
    ASSERT_EQ(back->pixels, image.pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x : {0u, 500u, 1000u}) {
            // The pixels are back in RGBA order, so p[0] is red; for example, x 1000 and y 2 give
            // 250, 247 (1000 % 251) and 100.
            const std::uint8_t* p = &back->pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            EXPECT_EQ(p[0], x / 4);
            EXPECT_EQ(p[1], x % 251);
            EXPECT_EQ(p[2], y * 50);
        }
    }
}

TEST_F(ScreenshotReadback, AFailedSaveIsReported) {
    auto texture = cleared(gpu::TextureFormat::Bgra8Unorm, 4, 4, {0, 0, 1, 1});
    testing::internal::CaptureStderr();
    // A path with no extension selects no format, so nothing is written and the reason goes to
    // standard error.
    EXPECT_FALSE(capture_screenshot_to_path(*context->device(), *texture, "/tmp/no_extension"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to save screenshot: The image format could not be determined"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists("/tmp/no_extension"));
}

}  // namespace
}  // namespace zelkor::canvas
