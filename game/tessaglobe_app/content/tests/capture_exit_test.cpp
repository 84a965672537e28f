#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "game/tessaglobe_app/tests/file_size_limit.h"
#include "game/tessaglobe_app/tests/frame_png.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence_driver.h"
#include "zelkor/zelkor_canvas/view_tree/input_hold.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace tessaglobe::app::testing {
namespace {

// The end of a capture run reaches the shell as an exit request with the run's status, taken by
// the frame driver like any other stable action, and the process is not ended under it.
class CaptureExit : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        zelkor::canvas::take_pending_stable_actions();
        // A stand-in for the shell's capture: every screenshot asked for is written.
        zelkor::canvas::FrameDriver::Hooks hooks;
        hooks.capture = [](zelkor::canvas::FrameDriver&, const zelkor::canvas::StableAction& action,
                           const zelkor::canvas::CaptureFunction&) {
            const auto* shot = std::get_if<zelkor::canvas::StableAction::Screenshot>(&action.kind);
            if (shot) write_file(shot->output_path, frame_png());
            return shot != nullptr;
        };
        driver.set_hooks(std::move(hooks));
    }

    // Records the lessons under `root` frame by frame until the driver is asked to exit;
    // `between_frames` runs after every frame.
    bool capture_until_exit(const std::filesystem::path& root,
                            std::vector<std::string> lessons = {"camera_home"},
                            const std::function<void()>& between_frames = {}) {
        content().capture.borrow_mut()->set_queue(std::move(lessons), root);
        // Lessons wait on the clock, not on frames: two of them need about 3,000 frames here
        // and more on a loaded machine, so the bound is time, and generous.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!driver.exit_requested() && std::chrono::steady_clock::now() < give_up) {
            frame();
            if (between_frames) between_frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return driver.exit_requested();
    }

    // What a frame shows that the player's input could change: the camera, the render mode,
    // the selection and the letters.
    struct Shown {
        float yaw = 0, pitch = 0, distance = 0;
        int debug_mode = 0;
        std::vector<std::size_t> selection;
        std::u32string letters;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const {
        Shown out;
        {
            const auto scene = content().scene.borrow();
            if (const auto* orbit =
                    std::get_if<zelkor::scene3d::camera_mode::Orbit>(&scene->camera().mode)) {
                out.yaw = orbit->yaw;
                out.pitch = orbit->pitch;
                out.distance = orbit->distance;
            }
            out.debug_mode = static_cast<int>(scene->settings.render_debug_mode);
        }
        out.selection = content().selection.borrow()->path;
        std::vector<std::size_t> all(content().board.borrow()->cells.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        out.letters = letters(all);
        return out;
    }

    // A player at work on the board, through the frame driver as the window's events come:
    // a drag across it with each button, the wheel, the render-mode key, Home, the action and
    // token keys, undo.
    void storm() {
        namespace ve = zelkor::canvas::view_event;
        using zelkor::canvas::KeyCode;
        using zelkor::canvas::MouseButton;
        const zelkor::canvas::Rect view = content().viewport->get();
        const float x = view.x + view.width / 2;
        const float y = view.y + view.height / 2;
        for (const MouseButton button : {MouseButton::left(), MouseButton::right()}) {
            driver.route_event(ve::MouseMove{x, y});
            driver.route_event(ve::MouseDown{{button, x, y}});
            for (int step = 1; step <= 6; ++step) {
                driver.route_event(ve::MouseMove{x + 25.0f * step, y + 10.0f * step});
            }
            driver.route_event(ve::MouseUp{{button, x + 150.0f, y + 60.0f}});
        }
        driver.route_event(ve::MouseMove{x, y});
        driver.route_event(ve::MouseWheel{0.0f, -3.0f});
        for (const KeyCode key : {KeyCode::KeyZ, KeyCode::Home, KeyCode::KeyR, KeyCode::KeyS,
                                  KeyCode::Digit1, KeyCode::Space}) {
            ve::KeyDown down;
            down.key = key;
            driver.route_event(down);
            ve::KeyUp up;
            up.key = key;
            driver.route_event(up);
        }
        ve::KeyDown undo;
        undo.key = KeyCode::KeyZ;
        undo.cmd = true;
        driver.route_event(undo);
    }
};

TEST_F(CaptureExit, ARecordedLessonEndsTheRunWithStatusZero) {
    const auto root = home_.path() / "lessons";
    ASSERT_TRUE(capture_until_exit(root));
    EXPECT_EQ(driver.exit_status(), 0);
    EXPECT_TRUE(std::filesystem::exists(root / "camera_home" / "manifest.json"));
    EXPECT_TRUE(std::filesystem::exists(root / "index.md"));
}

// A lesson is recorded in a folder of its own and then put in place: the lesson's folder is
// readable wherever the folders the markdown pass makes are, not private to its recorder.
TEST_F(CaptureExit, ARecordedLessonFolderHasThePermissionsOfAnyOther) {
    const auto root = home_.path() / "lessons";
    ASSERT_TRUE(capture_until_exit(root));
    ASSERT_TRUE(std::filesystem::is_directory(root / "atm_token"));
    EXPECT_EQ(std::filesystem::status(root / "camera_home").permissions(),
              std::filesystem::status(root / "atm_token").permissions());
}

// Lessons recorded one after another: each opens on a board without the panels the one before
// left (its completion message), as it does when recorded alone.
TEST_F(CaptureExit, ALessonOpensWithoutThePanelsOfTheOneBefore) {
    std::vector<std::size_t> panels_at_first_frame;
    zelkor::canvas::FrameDriver::Hooks hooks;
    hooks.capture = [&](zelkor::canvas::FrameDriver&, const zelkor::canvas::StableAction& action,
                        const zelkor::canvas::CaptureFunction&) {
        const auto* shot = std::get_if<zelkor::canvas::StableAction::Screenshot>(&action.kind);
        if (!shot) return false;
        if (shot->output_path.ends_with("frame_000.png")) {
            panels_at_first_frame.push_back(content().score_scroll.borrow()->entries.get().size());
        }
        write_file(shot->output_path, frame_png());
        return true;
    };
    driver.set_hooks(std::move(hooks));
    // The lesson without beats ends at once, with its completion message.
    ASSERT_TRUE(capture_until_exit(home_.path() / "lessons", {"atm_token", "camera_home"}));
    EXPECT_EQ(driver.exit_status(), 0);
    EXPECT_EQ(panels_at_first_frame, std::vector<std::size_t>{0});
}

TEST_F(CaptureExit, ALessonThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const auto root = home_.path() / "lessons";
    // A file where the lesson's folder should go: none of its frames can be written.
    write_file(root / "camera_home", "not a folder");
    ASSERT_TRUE(capture_until_exit(root));
    EXPECT_EQ(driver.exit_status(), 1);
}

// While a lesson is recorded the player's mouse, wheel and keys reach neither the board nor the
// camera: after a burst of them between any two frames, everything a frame shows is as the
// lesson left it, and the lesson still ends well.
TEST_F(CaptureExit, InputDuringARecordingChangesNoFrame) {
    // The same burst outside a recording does move the board, so it is a fair test.
    const Shown idle = shown();
    storm();
    frame();
    ASSERT_NE(shown(), idle);

    const auto root = home_.path() / "lessons";
    std::size_t bursts = 0;
    const bool ended = capture_until_exit(root, {"camera_home"}, [&] {
        if (!zelkor::canvas::player_input_held()) return;
        const Shown before = shown();
        storm();
        ASSERT_EQ(shown(), before) << "after burst " << bursts;
        ++bursts;
    });
    ASSERT_TRUE(ended);
    EXPECT_GT(bursts, 10u);
    EXPECT_EQ(driver.exit_status(), 0);
    EXPECT_TRUE(std::filesystem::exists(root / "camera_home" / "tutorial.gif"));
    // The run is over: the player has the board back.
    EXPECT_FALSE(zelkor::canvas::player_input_held());
}

// A frame that cannot be written (a file-size limit stands in for a full disk) ends its lesson
// on the next frame with the system's reason, not after the minute-long wait for its file; the
// run goes on with the next lesson and ends with status 1.
TEST_F(CaptureExit, AFailedFrameWriteEndsTheLessonAtOnceAndTheRunGoesOn) {
    zelkor::canvas::take_capture_failures();
    auto hooks = zelkor::canvas::sequence_driver_hooks(
        [](const zelkor::canvas::StableAction& action) -> std::expected<void, std::string> {
            const auto& shot = std::get<zelkor::canvas::StableAction::Screenshot>(action.kind);
            zelkor::canvas::RgbaImage image{64, 36, {}};
            image.pixels.assign(64 * 36 * 4, 0);
            for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                image.pixels[i] = static_cast<std::uint8_t>(i * 7919 % 251);
            }
            std::optional<FileSizeLimit> limit;
            if (shot.output_path.find(".camera_home.recording-") != std::string::npos) {
                limit.emplace(16);
            }
            return zelkor::canvas::save_image(shot.output_path, image);
        });
    driver.set_hooks(std::move(hooks));
    content().capture.borrow_mut()->runner().set_frame_timeout(std::chrono::hours(1));

    const auto root = home_.path() / "lessons";
    ASSERT_TRUE(capture_until_exit(root, {"camera_home", "camera_rotate_180"}));
    EXPECT_EQ(driver.exit_status(), 1);
    const auto& failures = content().capture.borrow()->statistics().failures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("camera_home"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("File too large"), std::string::npos) << failures[0];
    EXPECT_FALSE(std::filesystem::exists(root / "camera_home" / "manifest.json"));
    EXPECT_TRUE(std::filesystem::exists(root / "camera_rotate_180" / "tutorial.gif"));
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

}  // namespace
}  // namespace tessaglobe::app::testing
