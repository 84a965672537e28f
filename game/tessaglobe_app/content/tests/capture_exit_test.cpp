#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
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
        hooks.capture = [](zelkor::canvas::FrameDriver&,
                           const zelkor::canvas::StableAction& action) {
            const auto* shot = std::get_if<zelkor::canvas::StableAction::Screenshot>(&action.kind);
            if (shot) write_file(shot->output_path, "png");
            return shot != nullptr;
        };
        driver.set_hooks(std::move(hooks));
    }

    // Records the lesson under `root` frame by frame until the driver is asked to exit.
    bool capture_until_exit(const std::filesystem::path& root) {
        content().capture.borrow_mut()->set_queue({"camera_home"}, root);
        for (int i = 0; i < 3000 && !driver.exit_requested(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return driver.exit_requested();
    }
};

TEST_F(CaptureExit, ARecordedLessonEndsTheRunWithStatusZero) {
    const auto root = home_.path() / "lessons";
    ASSERT_TRUE(capture_until_exit(root));
    EXPECT_EQ(driver.exit_status(), 0);
    EXPECT_TRUE(std::filesystem::exists(root / "camera_home" / "manifest.json"));
    EXPECT_TRUE(std::filesystem::exists(root / "index.md"));
}

TEST_F(CaptureExit, ALessonThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const auto root = home_.path() / "lessons";
    // A file where the lesson's folder should go: none of its frames can be written.
    write_file(root / "camera_home", "not a folder");
    ASSERT_TRUE(capture_until_exit(root));
    EXPECT_EQ(driver.exit_status(), 1);
}

}  // namespace
}  // namespace tessaglobe::app::testing
