// The exerciser as a user starts it: the demo program in a child process on the offscreen
// driver, with its log lines, its screenshot and its exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::app_kit::testing {
namespace {

namespace fs = std::filesystem;
namespace vt = canvas::view_tree::theme;

// Result of one child run: status is the exit code, or -1 when the child did not exit normally;
// out and err hold everything the child wrote to its standard output and standard error.
struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Each case gets its own folder under /tmp, made in SetUp and deleted with its contents in
// TearDown; the child runs with HOME set to it, and its output and screenshots are written there.
class ExerciserRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a string literal; it returns null on failure, and the assertion then stops
        // SetUp.
        char pattern[] = "/tmp/zelkor_exerciser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Prefixes the demo with HOME, the caller's extra variable assignments and the offscreen SDL
    // driver, and redirects both streams into files in the folder that are read back afterwards.
    // The shell parses the arguments unquoted, so callers quote anything the shell would split or
    // interpret. Each call overwrites the same out and err files.
    ProcessRun run(const std::string& arguments, const std::string& environment = "") const {
        const std::string command = "HOME=" + folder.string() + " " + environment +
                                    " SDL_VIDEODRIVER=offscreen " + ZELKOR_EXERCISER_DEMO_PATH +
                                    " " + arguments + " >" + (folder / "out").string() + " 2>" +
                                    (folder / "err").string();
        // std::system returns a wait status and not the exit code; WIFEXITED and WEXITSTATUS
        // unpack it, so a child killed by a signal reports -1.
        const int raw = std::system(command.c_str());
        ProcessRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::stringstream out, err;
        out << std::ifstream(folder / "out").rdbuf();
        err << std::ifstream(folder / "err").rdbuf();
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    fs::path folder;
};

// Each fragment appears after the one before it.
void expect_in_order(const std::string& text, const std::vector<std::string>& fragments) {
    // The search for each fragment starts just past the end of the previous match, so fragments
    // may not overlap and must appear in the listed order; with fragments "A", "B", the text "BA"
    // fails. A failed ASSERT here returns only from this helper, and the test goes on.
    std::size_t at = 0;
    for (const std::string& f : fragments) {
        const std::size_t found = text.find(f, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << f << "\n"
                                            << text;
        at = found + f.size();
    }
}

// Maps float channels to 0..255 by clamping and truncating, so 0.5 gives 127 and 1.0 gives 255;
// alpha is dropped. The one-step tolerance in the near checks absorbs rounding differences from
// this.
std::array<int, 3> rgb(const vt::ColorToken& c) {
    const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

TEST_F(ExerciserRun, StartsInTheDarkThemeLogsItsStartUpInOrderAndShowsItsThreeRows) {
    const fs::path shot = folder / "shot.png";
    // The caller's theme decides; the command line's theme option changes nothing.
    const ProcessRun r = run("--screenshot " + shot.string() + " --theme light");
    // On failure both streams are printed, since either may hold the reason.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_in_order(r.out,
                    {
                        "Tracing initialized with log level: info",
                        "Initializing reactive view bridge hooks",
                        "Creating Tintora theme: 'dark'",
                        "Using Tintora dark theme (universal)",
                        "[set_view_tree_theme] Setting theme to 'Dark'",
                        "[ViewTreeApp] Creating new ViewTreeApp",
                        "[ViewTreeApp] Queueing screenshot via SemOp sequence: " + shot.string(),
                        "[ViewTreeApp] Initializing application",
                        "[STARTUP] ViewTreeApp init complete",
                        "Screenshot saved to: " + shot.string(),
                    });
    EXPECT_EQ(r.out.find("Tintora light theme"), std::string::npos);
    EXPECT_EQ(r.out.find("Intrinsic content size"), std::string::npos);

    vt::ThemeContext dark;
    // Built on its own thread because themes belong to the thread that makes them; the thread is
    // joined before on_fresh_thread returns, so dark is filled by the next line.
    on_fresh_thread([&] { dark = tintora::themes::dark().to_theme_context(); });

    auto image = canvas::load_png(shot);
    ASSERT_TRUE(image) << image.error();
    // The window keeps the configured size.
    ASSERT_EQ(image->width, 1500u);
    ASSERT_EQ(image->height, 900u);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        // Pixels are four bytes each in row-major order with 1500 per row; (750, 30) is at byte
        // (30 * 1500 + 750) * 4 = 183000, and only its first three bytes are read.
        const std::uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * 1500 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - b[i]) > 1) return false;
        }
        return true;
    };
    const std::array<int, 3> surface = rgb(dark.semantic.surface);
    const std::array<int, 3> background = rgb(dark.semantic.background);
    const std::array<int, 3> raised = rgb(dark.semantic.surface_variant);
    // The three colours differ, so each row is told apart from its neighbours.
    EXPECT_FALSE(near(surface, background));
    EXPECT_FALSE(near(raised, background));
    // Left edge, middle and right edge: rows 2 and 26 must be in the menu row, rows 30 and 600 in
    // the content, and row 898 of 900 in the bottom row.
    for (std::uint32_t x : {2u, 750u, 1497u}) {
        EXPECT_TRUE(near(pixel(x, 2), surface)) << x;
        EXPECT_TRUE(near(pixel(x, 26), surface)) << x;
        EXPECT_TRUE(near(pixel(x, 30), background)) << x;
        EXPECT_TRUE(near(pixel(x, 600), background)) << x;
        EXPECT_TRUE(near(pixel(x, 898), raised)) << x;
    }
    // A dark window, with the menu bar's titles light in the menu row.
    EXPECT_LT(background[0] + background[1] + background[2], 3 * 64);
    // The brightest red value in a 72 by 20 patch at the menu row's left, where the first title
    // sits; it must clear 180 against the dark row.
    int title = 0;
    for (std::uint32_t y = 4; y < 24; ++y) {
        for (std::uint32_t x = 8; x < 80; ++x) title = std::max(title, pixel(x, y)[0]);
    }
    EXPECT_GT(title, 180);
}

TEST_F(ExerciserRun, ADelayedScreenshotWaitsAndADelayOfZeroOrLessIsImmediate) {
    const fs::path delayed = folder / "delayed.png";
    // A half-second delay is logged as delayed, and the file still exists once the process has
    // exited.
    const ProcessRun late = run("--screenshot " + delayed.string() + " --screenshot-delay 0.5");
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_NE(late.out.find("Queueing delayed screenshot (0.5s) via SemOp sequence"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(delayed));

    // Scripts pass a negative delay (or NaN) to mean "now".
    for (const char* delay : {"0", "-1", "nan"}) {
        // One file per value, such as now-1.png and nownan.png, so no run sees another's
        // screenshot.
        const fs::path now = folder / ("now" + std::string(delay) + ".png");
        const ProcessRun at_once =
            run("--screenshot " + now.string() + " --screenshot-delay " + delay);
        ASSERT_EQ(at_once.status, 0) << delay << "\n" << at_once.err;
        EXPECT_NE(at_once.out.find("Queueing screenshot via SemOp sequence"), std::string::npos)
            << delay;
        EXPECT_EQ(at_once.out.find("delayed"), std::string::npos) << delay;
        EXPECT_TRUE(fs::exists(now)) << delay;
    }
}

TEST_F(ExerciserRun, FailuresEndWithTheirStatus) {
    // A screenshot that cannot be written (a folder stands at its path).
    fs::create_directories(folder / "taken.png");
    const ProcessRun unwritable = run("--screenshot " + (folder / "taken.png").string());
    EXPECT_EQ(unwritable.status, 1);

    // Command-line errors end the process with status 2 before any window opens.
    EXPECT_EQ(run("--screenshot-delay").status, 2);
    // An infinite delay is rejected with status 2, unlike NaN, which is accepted as immediate.
    EXPECT_EQ(run("--screenshot x.png --screenshot-delay inf").status, 2);

    // SDL's EGL driver is pointed at a library that does not exist; the run must end with 1, and
    // the error line may come on either stream, so both are searched together.
    const ProcessRun no_window = run("", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so");
    EXPECT_EQ(no_window.status, 1);
    EXPECT_NE((no_window.out + no_window.err).find("Application error: "), std::string::npos);
}

// In this process, on the main thread: the knob editor shown from the start re-themes the whole
// window with its "Dynamic" theme (the light default anchors) before the first frame.
TEST_F(ExerciserRun, SaysWhichOptionsItLeavesUndone) {
    const fs::path shot = folder / "asked.png";
    // The sequence is single-quoted so the shell does not take the bar as a pipe; "extra" and the
    // misspelt "--verbse" are leftovers the demo must name and then ignore.
    const ProcessRun asked = run("--sequence '@Button|click' --screenshot " + shot.string() +
                                 " --semop select_index:1 extra --verbse");
    EXPECT_EQ(asked.status, 0) << asked.out << asked.err;
    EXPECT_TRUE(fs::exists(shot));
    // The --semop notice comes before the --sequence notice even though --sequence is given first
    // on the command line, and every notice comes before the screenshot line.
    expect_in_order(asked.out, {
                                   "Tracing initialized with log level: info",
                                   "Ignoring --semop: this application does not use it",
                                   "Ignoring --sequence: this application does not use it",
                                   R"(Ignoring unknown arguments: "extra", "--verbse")",
                                   "Screenshot saved to: " + shot.string(),
                               });
    // No --specimen notice, since that option was not given.
    EXPECT_EQ(asked.out.find("Ignoring --specimen"), std::string::npos);
}

TEST_F(ExerciserRun, TheKnobEditorPanelRethemesTheWindowAsItIsShown) {
    const fs::path shot = folder / "knobs.png";
    canvas::ZelkorArgs args;
    args.screenshot = shot.string();
    canvas::platform::WindowConfig config;
    config.width = 900;
    config.height = 640;
    // Runs in this process: the factory shows the knob editor before the app is made, so the panel
    // exists from the first build.
    const int status = run_exerciser_with_args(args, config, "dark", [] {
        global_knob_editor_visible()->set(true);
        return std::make_unique<TestApp>();
    });
    ASSERT_EQ(status, 0);
    // Read after the run returns: the dark theme asked for has been replaced by the panel's theme.
    const vt::ThemeContext dynamic = vt::view_tree_theme().get_untracked();
    ASSERT_EQ(dynamic.name, "Dynamic");

    auto image = canvas::load_png(shot);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 900u);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        // Same layout as above, with a row width of 900.
        const std::uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * 900 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - b[i]) > 1) return false;
        }
        return true;
    };
    // The panel's own dark fill on the left, the light content column on the right, the rows
    // above and below in the dynamic theme's colours.
    EXPECT_TRUE(near(pixel(4, 400), {30, 30, 35}));
    EXPECT_TRUE(near(pixel(880, 400), rgb(dynamic.semantic.background)));
    EXPECT_TRUE(near(pixel(450, 4), rgb(dynamic.semantic.surface)));
    EXPECT_TRUE(near(pixel(450, 638), rgb(dynamic.semantic.surface_variant)));
    // The panel's texts stand out light on its dark fill, whatever the theme (the title, then
    // the first knob row's name and value).
    const auto brightest = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                               std::uint32_t y1) {
        int best = 0;
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const auto p = pixel(x, y);
                best = std::max(best, std::min({p[0], p[1], p[2]}));
            }
        }
        return best;
    };
    EXPECT_GT(brightest(8, 36, 120, 64), 150);
    EXPECT_GT(brightest(8, 90, 80, 116), 120);
    EXPECT_GT(brightest(180, 90, 232, 116), 120);
    const auto content = pixel(880, 400);
    // A channel sum above 576 means the content averages above 192 per channel, a light surface.
    EXPECT_GT(content[0] + content[1] + content[2], 3 * 192);
    // Copies the screenshot to the system temp folder, where it outlives TearDown; a failed copy
    // is ignored through the error code and does not fail the test.
    std::error_code ignored;
    fs::copy_file(shot, fs::temp_directory_path() / "zelkor_exerciser_knob_panel.png",
                  fs::copy_options::overwrite_existing, ignored);
}

}  // namespace
}  // namespace zelkor::app_kit::testing
