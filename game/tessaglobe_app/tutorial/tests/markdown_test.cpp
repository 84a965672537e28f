/*
 * Tests turning pedagogy scripts into Markdown lesson pages and an index, deriving each beat's
 * narration line by simulating the demo, and attaching mouse and keyboard input to recorded
 * frames. It also tests the offline pass that rewrites every page, animation and manifest under a
 * tutorials folder. Pages are compared against text written out by hand, so any change in wording
 * or layout shows up as a whole-string difference. The offline pass runs on temporary folders with
 * real PNG frames; its report, its log and the files it leaves behind are all checked.
 */
#include "game/tessaglobe_app/tutorial/markdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "game/tessaglobe_app/tests/frame_png.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/tests/gif_structure.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
using pedagogy::InputModifier;
using pedagogy::Manifest;
using pedagogy::ManifestFrame;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Each lesson is listed under its prerequisite, indented two more spaces per level, and links to
// its folder's tutorial.md relative to the index.
const std::string INDEX =
    "# Lexorb Pedagogy Tutorials\n"
    "\n"
    "- [Orbiting the Camera](camera_orbit/tutorial.md)\n"
    "  - [Zooming In and Out](camera_zoom/tutorial.md)\n"
    "    - [Resetting the Camera](camera_home/tutorial.md)\n"
    "      - [Rotating 180°](camera_rotate_180/tutorial.md)\n"
    "- [Selecting Tiles](basic_selection/tutorial.md)\n"
    "  - [Extending a Selection](extending_a_selection/tutorial.md)\n"
    "    - [Trimming from the End](trimming_from_the_end/tutorial.md)\n"
    "      - [Trimming from the Start](trimming_from_the_start/tutorial.md)\n"
    "    - [Building a Longer Word](sunbathing/tutorial.md)\n"
    "  - [Prepending a Selection](prepending_a_selection/tutorial.md)\n"
    "- [Playing a Word](playing_a_word/tutorial.md)\n"
    "- [Rearranging Letters](recipe_intro/tutorial.md)\n"
    "  - [Recipe: Reverse + Cycle](recipe_reverse_cycle/tutorial.md)\n"
    "  - [Recipe: Cycle + Reverse](recipe_cycle_reverse/tutorial.md)\n"
    "  - [Recipe: Brute Force](recipe_brute_force/tutorial.md)\n"
    "- [Randomize Action](randomize_action/tutorial.md)\n"
    "- [Double Play Token](double_play_token/tutorial.md)\n"
    "- [Triple Play Token](triple_play_token/tutorial.md)\n"
    "- [ATM Token](atm_token/tutorial.md)\n"
    "- [Controls Quick Reference](controls_quick_reference/tutorial.md)\n";

// The layout pages follow: the title, a linked Prerequisite or Next line in a blockquote, a rule,
// numbered step lines, the animation, and a blank line at the end.
const std::string SUNBATHING_PAGE =
    "# Building a Longer Word\n"
    "\n"
    "> **Prerequisite:** [Extending a Selection](../extending_a_selection/tutorial.md)\n"
    "\n"
    "---\n"
    "\n"
    "1. You already have BATH selected.\n"
    "2. Ctrl+click the **H** tile (last selected) and drag through I, N, G — extending BATH to "
    "**BATHING**.\n"
    "3. Ctrl+click the **B** tile (first selected) and drag through N, U, S — prepending BATHING "
    "to **SUNBATHING**.\n"
    "\n"
    "![Building a Longer Word](tutorial.gif)\n"
    "\n";

// Worked out by hand: the mark action sets no line, a clear followed by a select keeps the
// select's line, and the neighbours' letters spell the words.
const std::string DOUBLE_PLAY_PAGE_HEAD =
    "# Double Play Token\n"
    "\n"
    "> **Next:** [Triple Play Token](../triple_play_token/tutorial.md)\n"
    "\n"
    "---\n"
    "\n"
    "1. A Z tile surrounded by common letters — a perfect DoublePlay target.\n"
    "2. Click the **Z** tile to select it.\n"
    "3. Click the **Z** tile and drag through A, P to select **ZAP**.\n"
    "4. Play **ZAP**!\n"
    "5. Click the **Z** tile and drag through I, T to select **ZIT**.\n"
    "6. Play **ZIT**!\n"
    "7. Two words, 26 coins — from one Z tile that would normally score just 10.\n"
    "\n"
    "![Double Play Token](tutorial.gif)\n"
    "\n"
    "**In a real game,** the tiles around a DoublePlay target won't magically spell two "
    "ready-made words.";

// Several linked lessons on one Variations line are joined by " | ".
const std::string RECIPE_INTRO_PAGE =
    "# Rearranging Letters\n"
    "\n"
    "> **Variations:** [Recipe: Reverse + Cycle](../recipe_reverse_cycle/tutorial.md) | "
    "[Recipe: Cycle + Reverse](../recipe_cycle_reverse/tutorial.md) | "
    "[Recipe: Brute Force](../recipe_brute_force/tutorial.md)\n"
    "\n"
    "---\n"
    "\n"
    "1. These four tiles hold the letters T, A, B, H.\n"
    "2. Click the **T** tile and drag through A, B, H to select **TABH**.\n"
    "\n"
    "![Rearranging Letters](tutorial.gif)\n"
    "\n";

TEST(TutorialMarkdown, PagesWorkedOutByHand) {
    EXPECT_EQ(build_tutorial_markdown(*script_by_id("sunbathing")), SUNBATHING_PAGE);
    EXPECT_EQ(build_tutorial_markdown(*script_by_id("recipe_intro")), RECIPE_INTRO_PAGE);
    // Only the head and the final sentence are fixed for this page, so the middle of its closing
    // paragraph is left unchecked.
    const auto double_play = build_tutorial_markdown(*script_by_id("double_play_token"));
    EXPECT_TRUE(double_play.starts_with(DOUBLE_PLAY_PAGE_HEAD)) << double_play;
    EXPECT_TRUE(
        double_play.ends_with("Spend DoublePlay where it multiplies something scarce.\n\n"));
}

TEST(TutorialMarkdown, LessonsWithoutBeatsAreTheirBodyAlone) {
    const auto atm = script_by_id("atm_token");
    // A lesson with a markdown body and no beats is its heading, an optional Next link and the
    // rule, then the body verbatim and a blank line.
    EXPECT_EQ(build_tutorial_markdown(*atm),
              "# ATM Token\n\n> **Next:** [Controls Quick Reference]"
              "(../controls_quick_reference/tutorial.md)\n\n---\n\n" +
                  *atm->markdown + "\n\n");
    const auto controls = script_by_id("controls_quick_reference");
    EXPECT_EQ(build_tutorial_markdown(*controls),
              "# Controls Quick Reference\n\n---\n\n" + *controls->markdown + "\n\n");
    // Checks one row of the controls table, so the body carried into the page is known to be that
    // table.
    EXPECT_NE(controls->markdown->find("| **⇧⌃** | Any tile | **Great Circle** |"),
              std::string::npos);
}

TEST(TutorialMarkdown, StepLinesSimulateTheDemo) {
    struct Case {
        const char* id;
        std::vector<std::string> lines;
    };
    // Each case lists, in order, every line the simulation yields for one lesson; a lesson with no
    // beats yields none.
    const Case cases[] = {
        {"basic_selection",
         {"Each tile on the tessaglobe carries a letter.",
          "Click the **B** tile and drag through A, T, H to select **BATH**."}},
        {"recipe_brute_force",
         {"One more way — brute force.", "Reverse — TABH becomes **HBAT**.",
          "Cycle Forward — HBAT becomes **THBA**.", "Cycle Forward — THBA becomes **ATHB**.",
          "Cycle Forward — ATHB becomes **BATH**.",
          "Four moves, 15 coins. It works — but costs more."}},
        {"recipe_reverse_cycle",
         {"TABH selected. Recipe: Reverse, then Cycle Backward.",
          "Reverse — TABH becomes **HBAT**.", "Cycle Backward — HBAT becomes **BATH**.",
          "Two moves, 9 coins. That's the cheapest path."}},
        {"randomize_action",
         {"Q, X, J, K — four expensive consonants and no vowels. Nothing spells here.",
          "Click the **Q** tile and drag through X, J, K to select **QXJK**.",
          "Randomize — new letters for 12C.",
          "New letters, new possibilities — or new problems. That's the gamble."}},
        {"trimming_from_the_end",
         {"You overshot by one letter — BATHI instead of BATH.",
          "Shift+click the last tile (**I**) to trim — BATHI → **BATH**."}},
        {"trimming_from_the_start",
         {"You started one tile too early — NBATH instead of BATH.",
          "Shift+click the first tile (**N**) to trim — NBATH → **BATH**."}},
        {"triple_play_token",
         {"A Z tile surrounded by common letters — a perfect TriplePlay target.",
          "Click the **Z** tile to select it.",
          "Click the **Z** tile and drag through A, P to select **ZAP**.", "Play **ZAP**!",
          "Click the **Z** tile and drag through I, T to select **ZIT**.", "Play **ZIT**!",
          "Click the **Z** tile and drag through E, D to select **ZED**.", "Play **ZED**!",
          "Three words, 39 coins — from one Z tile that would normally score just 10."}},
        {"atm_token", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generate_beat_narrations(*script_by_id(c.id)), c.lines) << c.id;
    }
}

TEST(TutorialMarkdown, RepeatedAndEmptyLinesAreDropped) {
    PedagogyScript s;
    s.id = "made_up";
    s.title = "Made Up";
    s.prerequisite = "no_such_lesson";  // an unknown id links under its own name
    // Empty narrations are dropped, and so is a line equal to the one just before it, but a repeat
    // after a different line stays: Same, Same, Other, Same gives three lines.
    for (const char* narration : {"Same.", "Same.", "", "Other.", "Same."}) {
        PedagogyBeat beat;
        beat.narration = narration;
        beat.capture = false;
        s.beats.push_back(beat);
    }
    EXPECT_EQ(build_tutorial_markdown(s),
              "# Made Up\n\n> **Prerequisite:** [no_such_lesson](../no_such_lesson/tutorial.md)"
              "\n\n---\n\n1. Same.\n2. Other.\n3. Same.\n\n");
}

TEST(TutorialMarkdown, IndexNestsLessonsUnderTheirPrerequisite) {
    EXPECT_EQ(build_pedagogy_index(), INDEX);
}

// ---- Input events ----

// The frames a recording of the lesson gives, by narration: one per drag step (only the first
// narrated) and a narrated closing frame per captured beat.
Manifest recorded(const std::string& id, const std::vector<std::string>& narrations) {
    // Every frame gets the same 2000 ms hint. File names are frame_00 followed by the index, so
    // frames 0 to 9 become frame_000.png to frame_009.png.
    Manifest m;
    m.id = id;
    m.title = script_by_id(id)->title;
    m.version = "0.1.5";
    m.locale = "en";
    for (std::size_t i = 0; i < narrations.size(); ++i) {
        ManifestFrame f;
        f.index = i;
        f.file = "frame_00" + std::to_string(i) + ".png";
        f.narration = narrations[i];
        f.duration_hint_ms = 2000;
        m.frames.push_back(f);
    }
    return m;
}

// Every frame of the manifest as a small real PNG in `folder`.
void write_frames(const fs::path& folder, const Manifest& manifest) {
    for (const auto& frame : manifest.frames) write_file(folder / frame.file, testing::frame_png());
}

Manifest double_play_recording() {
    const auto s = script_by_id("double_play_token");
    const auto n = [&](std::size_t beat) { return s->beats[beat].narration; };
    // There are fourteen frames. Frame 0 is beat 0 and frames 1 and 2 are beat 1. Frames 3 to 6
    // are beat 2's three drag steps plus its closing frame, and frame 7 is beat 3. Frames 8 to 11
    // repeat the pattern for beat 4, and frames 12 and 13 are beats 5 and 6.
    return recorded("double_play_token",
                    {n(0), n(1), n(1), n(2), "", "", n(2), n(3), n(4), "", "", n(4), n(5), n(6)});
}

TEST(TutorialInputEvents, EachFrameGetsTheInputOfTheBeatThatRecordedIt) {
    auto m = double_play_recording();
    // Stale input on a play frame must go: the play beat illustrates no input.
    m.frames[7].keyboard_event = pedagogy::KeyboardEvent::make("x", "stale");
    enrich_manifest_input_events(*script_by_id("double_play_token"), m);
    const pedagogy::MouseState click{};
    // Clicks belong to the frames of beats 1, 2 and 4, which select tiles. Frame 0 is the opening
    // line, frames 7 and 12 are the plays and frame 13 closes, so none of these has a click.
    const std::vector<bool> has_click = {false, true, true, true, true, true,  true,
                                         false, true, true, true, true, false, false};
    for (std::size_t i = 0; i < m.frames.size(); ++i) {
        EXPECT_EQ(m.frames[i].mouse.has_value(), has_click[i]) << "frame " << i;
        if (m.frames[i].mouse) {
            // Every click here equals the default MouseState, so no click in this lesson carries a
            // modifier.
            EXPECT_EQ(*m.frames[i].mouse, click) << "frame " << i;
        }
        EXPECT_FALSE(m.frames[i].keyboard_event.has_value()) << "frame " << i;
    }
}

TEST(TutorialInputEvents, ModifiersAndKeysFollowTheSimulatedSelection) {
    // Frame 0 is the opening line. Frames 1 to 4 and 5 to 8 are the extending and the prepending
    // drags, so each of them has a Ctrl click.
    auto sun = recorded("sunbathing", {"a", "b", "", "", "b", "c", "", "", "c"});
    enrich_manifest_input_events(*script_by_id("sunbathing"), sun);
    EXPECT_FALSE(sun.frames[0].mouse.has_value());
    for (std::size_t i = 1; i < 9; ++i) {
        ASSERT_TRUE(sun.frames[i].mouse.has_value()) << i;
        EXPECT_EQ(sun.frames[i].mouse->modifier, InputModifier::Ctrl) << i;
    }

    auto trim = recorded("trimming_from_the_start", {"a", "b"});
    enrich_manifest_input_events(*script_by_id("trimming_from_the_start"), trim);
    // Trimming is a Shift click on the first tile.
    EXPECT_EQ(trim.frames[1].mouse->modifier, InputModifier::Shift);

    // A fifth frame past the script's beats is given a mouse state beforehand, which shows that
    // frames no beat recorded are left as found.
    auto recipe = recorded("recipe_cycle_reverse", {"a", "b", "c", "d", "extra"});
    recipe.frames[4].mouse = pedagogy::MouseState{};
    enrich_manifest_input_events(*script_by_id("recipe_cycle_reverse"), recipe);
    // Frames 1 and 2 carry the keys for the recipe's two moves in order, and frame 3 carries none.
    EXPECT_EQ(recipe.frames[1].keyboard_event, pedagogy::KeyboardEvent::make("w", "Cycle Forward"));
    EXPECT_EQ(recipe.frames[2].keyboard_event, pedagogy::KeyboardEvent::make("r", "Reverse"));
    EXPECT_FALSE(recipe.frames[3].keyboard_event.has_value());
    EXPECT_TRUE(recipe.frames[4].mouse.has_value());  // no beat recorded it: kept

    // Frames 1 to 5 are the four-tile selection, so frame 6 is the Randomize beat, which gets
    // neither a key nor a click.
    auto randomize = recorded("randomize_action", {"a", "b", "", "", "", "b", "c", "d"});
    enrich_manifest_input_events(*script_by_id("randomize_action"), randomize);
    EXPECT_FALSE(randomize.frames[6].keyboard_event.has_value());  // Randomize has no key
    EXPECT_FALSE(randomize.frames[6].mouse.has_value());
}

// ---- Offline pass ----

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(RegenerateMarkdown, WritesPagesFromStoredManifestsAndTheIndex) {
    TempFolder tmp;
    const fs::path root = tmp.path() / "tutorials";
    // A stored manifest from the double-play recording, written before any input events are added,
    // with real PNG frames beside it so an animation can be made.
    write_file(root / "double_play_token" / "manifest.json",
               pedagogy::to_json(double_play_recording()));
    write_frames(root / "double_play_token", double_play_recording());
    // A truncated JSON manifest, which the pass must skip with a warning and leave untouched.
    write_file(root / "sunbathing" / "manifest.json", "{\"id\": \"sunbathing\", \"frames\": [");
    zelkor::log::Capture log;

    const auto report = regenerate_all_markdown(root);

    EXPECT_TRUE(report.all_written);
    EXPECT_EQ(report.regenerated, 3u);  // double_play_token, atm_token, controls_quick_reference
    EXPECT_EQ(read_file(root / "index.md"), INDEX);
    const auto dp = root / "double_play_token";
    std::set<std::string> files{"manifest.json", "tutorial.md", "tutorial.gif"};
    for (const auto& frame : double_play_recording().frames) files.insert(frame.file);
    EXPECT_EQ(names_in(dp), files);
    // The animation is checked by structure only: one image per manifest frame.
    const auto gif = testing::read_gif_structure(read_file(dp / "tutorial.gif"));
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->images.size(), double_play_recording().frames.size());
    EXPECT_EQ(read_file(dp / "tutorial.md"),
              build_tutorial_markdown(*script_by_id("double_play_token")));
    // The stored manifest is rewritten with input events: frame 6 closes a selecting beat and
    // keeps its click, while frame 7 is a play and gets none.
    const auto enriched = pedagogy::parse_manifest(read_file(dp / "manifest.json"));
    ASSERT_TRUE(enriched.has_value()) << enriched.error();
    EXPECT_TRUE(enriched->frames[6].mouse.has_value());
    EXPECT_FALSE(enriched->frames[7].mouse.has_value());
    EXPECT_EQ(read_file(root / "atm_token" / "tutorial.md"),
              build_tutorial_markdown(*script_by_id("atm_token")));
    EXPECT_EQ(names_in(root / "sunbathing"), std::set<std::string>{"manifest.json"});
    EXPECT_TRUE(log.contains(zelkor::log::Level::Warn, "Skipping sunbathing (bad JSON): "));
    // camera_orbit has no stored manifest and is not among the three regenerated, so no folder is
    // made for it and nothing is logged about it.
    EXPECT_FALSE(fs::exists(root / "camera_orbit"));
    EXPECT_FALSE(log.contains("camera_orbit"));
    EXPECT_TRUE(log.contains(zelkor::log::Level::Info, "Regenerated Markdown for 3 tutorials in "));
    EXPECT_EQ(names_in(root).count("index.md"), 1u);
    // No hidden name remains at the root, so no temporary file from the writes is left behind.
    for (const auto& name : names_in(root)) EXPECT_FALSE(name.starts_with(".")) << name;
}

// The animation is written where it is missing or older than a frame, and left alone
// otherwise; a manifest naming a frame that is not there is reported, and its page is still
// written, exactly as ever.
TEST(RegenerateMarkdown, WritesTheAnimationWhereItIsMissingOrOlderThanItsFrames) {
    TempFolder tmp;
    const fs::path root = tmp.path() / "tutorials";
    const fs::path lesson = root / "double_play_token";
    const Manifest recording = double_play_recording();
    write_file(lesson / "manifest.json", pedagogy::to_json(recording));
    write_frames(lesson, recording);

    ASSERT_TRUE(regenerate_all_markdown(root).all_written);
    const fs::path gif = lesson / "tutorial.gif";
    ASSERT_TRUE(fs::exists(gif));
    // The time and bytes of the first animation, used to tell a rewrite from a skip.
    const auto written_at = fs::last_write_time(gif);
    const std::string bytes = read_file(gif);

    zelkor::log::Capture log;
    // A second pass with nothing changed must neither touch the animation nor log that it was
    // written.
    ASSERT_TRUE(regenerate_all_markdown(root).all_written);
    EXPECT_EQ(fs::last_write_time(gif), written_at);
    EXPECT_FALSE(log.contains("Tutorial animation written"));

    // A frame newer than the animation: written again.
    write_file(lesson / "frame_003.png", testing::solid_png(60, 36, 10, 200, 10));
    // The frame's time is set 5 seconds past the animation's, so the frame is strictly newer even
    // where file times are coarse.
    fs::last_write_time(lesson / "frame_003.png", written_at + std::chrono::seconds(5));
    ASSERT_TRUE(regenerate_all_markdown(root).all_written);
    EXPECT_TRUE(log.contains(zelkor::log::Level::Info, "Tutorial animation written: "));
    EXPECT_NE(read_file(gif), bytes);

    // A frame gone: no animation can be made; the failure is reported, the page written.
    fs::remove(gif);
    fs::remove(lesson / "frame_005.png");
    fs::remove(lesson / "tutorial.md");
    const auto report = regenerate_all_markdown(root);
    // A missing frame makes all_written false even though the page itself is written again.
    EXPECT_FALSE(report.all_written);
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_TRUE(log.contains(zelkor::log::Level::Warn, "frame_005.png"));
    EXPECT_EQ(read_file(lesson / "tutorial.md"),
              build_tutorial_markdown(*script_by_id("double_play_token")));
}

TEST(RegenerateMarkdown, ReportsEveryFileItCouldNotWrite) {
    struct Case {
        const char* what;
        void (*break_it)(const fs::path& root);
        const char* logged;
    };
    // Each case puts a folder or a file where the pass must write something else: the lesson
    // folder, a page, or the index.
    const Case cases[] = {
        {"lesson folder is a file",
         [](const fs::path& root) { write_file(root / "atm_token", "not a folder"); },
         "Failed to create dir "},
        {"page is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "controls_quick_reference" / "tutorial.md");
         },
         "Failed to write "},
        {"index is a folder",
         [](const fs::path& root) { fs::create_directories(root / "index.md"); },
         "Failed to write pedagogy index: "},
    };
    // Each case gets a fresh root, so only one target is broken at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path root = tmp.path() / "out";
        fs::create_directories(root);
        c.break_it(root);
        zelkor::log::Capture log;
        const auto report = regenerate_all_markdown(root);
        // Each broken target must make all_written false and leave a log line naming what failed.
        EXPECT_FALSE(report.all_written);
        EXPECT_TRUE(log.contains(c.logged));
    }
}

}  // namespace
}  // namespace tessaglobe::app
