/*
 * Tests the lesson-folder calls in the order they are used. begin_lesson_recording makes a hidden
 * folder beside the lesson, first tidying what an interrupted earlier run left behind. The caller
 * fills that folder. commit_lesson_recording then puts it in the lesson's place as a whole, or
 * discard_lesson_recording removes it. Errors come back as error codes that compare against
 * std::errc.
 */
#include "game/tessaglobe_app/tutorial/lesson_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/tessaglobe_app/tests/temp_folder.h"

namespace tessaglobe::app::testing {
namespace {

namespace fs = std::filesystem;

// Returns names only, not paths, so the expected sets stay short; directory_iterator lists no . or
// .. entries.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

TEST(LessonFolder, ARecordingGoesIntoAFreshHiddenFolderBesideTheLesson) {
    TempFolder tmp;
    const fs::path root = tmp.path() / "out" / "tutorials";
    // Returns the recording folder or an error. The root is made along the way, since tmp has no
    // out folder yet.
    const auto recording = begin_lesson_recording(root, "sunbathing");
    ASSERT_TRUE(recording) << recording.error().message();
    EXPECT_EQ(recording->parent_path(), root);
    // Only the prefix is checked; the rest of the name is left open.
    EXPECT_TRUE(recording->filename().string().starts_with(".sunbathing.recording-"));
    EXPECT_TRUE(fs::is_directory(*recording));
    EXPECT_TRUE(fs::is_empty(*recording));
    // Nothing is made in the lesson's own place until the recording is put there.
    EXPECT_FALSE(fs::exists(root / "sunbathing"));
}

TEST(LessonFolder, TheNextRecordingClearsWhatAKilledOneLeft) {
    TempFolder tmp;
    const fs::path root = tmp.path();
    // These are this lesson's leftovers: stale recording folders, plus a partial .shot- file
    // inside the lesson itself.
    write_file(root / ".sunbathing.recording-AAAAAA" / "frame_000.png", "cut short");
    write_file(root / ".sunbathing.recording-BBBBBB" / ".shot-123456", "cut short");
    write_file(root / "sunbathing" / "manifest.json", "kept");
    write_file(root / "sunbathing" / ".shot-Q1w2E3", "a screenshot cut off mid-write");
    // Another lesson's leftovers are that lesson's business.
    write_file(root / ".basic_selection.recording-CCCCCC" / "frame_000.png", "not ours");

    const auto recording = begin_lesson_recording(root, "sunbathing");
    ASSERT_TRUE(recording);
    // Both stale recordings and the partial shot are gone, while the kept manifest and the other
    // lesson's folder stay.
    EXPECT_EQ(names_in(root), (std::set<std::string>{recording->filename().string(), "sunbathing",
                                                     ".basic_selection.recording-CCCCCC"}));
    EXPECT_EQ(names_in(root / "sunbathing"), std::set<std::string>{"manifest.json"});
}

TEST(LessonFolder, ALessonLeftAsideByAKilledSwapIsPutBack) {
    TempFolder tmp;
    // A .replaced- folder holds a lesson moved aside by a swap that never finished. Beginning a
    // recording moves it back under its own name.
    write_file(tmp.path() / ".sunbathing.replaced-AAAAAA" / "manifest.json", "earlier lesson");
    const auto recording = begin_lesson_recording(tmp.path(), "sunbathing");
    ASSERT_TRUE(recording);
    EXPECT_EQ(read_file(tmp.path() / "sunbathing" / "manifest.json"), "earlier lesson");
    EXPECT_EQ(names_in(tmp.path()),
              (std::set<std::string>{recording->filename().string(), "sunbathing"}));
}

TEST(LessonFolder, APlaceThatIsNoFolderIsRefused) {
    TempFolder tmp;
    // The lesson's own name is taken by a regular file, so no recording may start.
    write_file(tmp.path() / "sunbathing", "a file");
    const auto in_place = begin_lesson_recording(tmp.path(), "sunbathing");
    ASSERT_FALSE(in_place);
    EXPECT_EQ(in_place.error(), std::errc::not_a_directory);
    // A root below a regular file cannot be made at all.
    const auto below = begin_lesson_recording(tmp.path() / "sunbathing" / "root", "sunbathing");
    ASSERT_FALSE(below);
    EXPECT_EQ(below.error(), std::errc::not_a_directory);
}

TEST(LessonFolder, CommittingPutsTheRecordingInPlaceWhole) {
    struct Case {
        std::string name;
        bool earlier_lesson;
    };
    // The body runs once onto an empty place and once over an older lesson that has an extra
    // frame, which must not survive.
    for (const Case& c : {Case{"first recording", false}, Case{"re-recording", true}}) {
        TempFolder tmp;
        const fs::path lesson = tmp.path() / "sunbathing";
        if (c.earlier_lesson) {
            write_file(lesson / "frame_000.png", "old");
            write_file(lesson / "frame_001.png", "old");
            write_file(lesson / "manifest.json", "old");
        }
        const auto recording = begin_lesson_recording(tmp.path(), "sunbathing");
        ASSERT_TRUE(recording) << c.name;
        write_file(*recording / "frame_000.png", "new");
        write_file(*recording / "manifest.json", "new");
        // commit returns a falsy value on success. Afterwards the root holds only the lesson, so
        // neither the recording nor a moved-aside old lesson remains.
        EXPECT_FALSE(commit_lesson_recording(*recording, lesson)) << c.name;
        EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"sunbathing"}) << c.name;
        // frame_001.png came only from the old lesson, so its absence shows the folder was
        // replaced, not merged.
        EXPECT_EQ(names_in(lesson), (std::set<std::string>{"frame_000.png", "manifest.json"}))
            << c.name;
        EXPECT_EQ(read_file(lesson / "manifest.json"), "new") << c.name;
    }
}

TEST(LessonFolder, ADiscardedRecordingLeavesTheLessonAlone) {
    TempFolder tmp;
    write_file(tmp.path() / "sunbathing" / "manifest.json", "old");
    const auto recording = begin_lesson_recording(tmp.path(), "sunbathing");
    ASSERT_TRUE(recording);
    write_file(*recording / "frame_000.png", "new");
    // Discarding removes the recording folder and leaves everything in the lesson untouched.
    discard_lesson_recording(*recording);
    EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"sunbathing"});
    EXPECT_EQ(read_file(tmp.path() / "sunbathing" / "manifest.json"), "old");
}

}  // namespace
}  // namespace tessaglobe::app::testing
