/*
 * Tests the manifest writer and reader. One test pins the exact text to_json produces. Another
 * checks that a sample filling many optionals survives a full round trip. A third checks that keys
 * in any order, plus unknown keys, still read. One table of malformed inputs checks each error by
 * a fragment of its text. A last test checks that equal keys in separate objects are accepted.
 */
#include "game/tessaglobe_pedagogy/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaglobe::pedagogy {
namespace {

// Spreads the optionals across two frames, so each kind appears both present and absent, and adds
// edge values.
Manifest sample() {
    Manifest m;
    m.id = "sunbathing";
    m.title = "Building a Longer Word";
    m.version = "0.1.5";
    m.locale = "en";
    m.prerequisite = "extending_a_selection";
    // This is present but empty, and should be written as [] and read back present.
    m.variations = std::vector<std::string>{};
    ManifestFrame f0;
    f0.index = 0;
    f0.file = "frame_000.png";
    // The narration mixes non-ASCII letters, quotes and a line feed, so both the escaping and the
    // raw UTF-8 output must round-trip.
    f0.narration = "Extend — \"quoted\"\n°";
    f0.duration_hint_ms = 1200;
    f0.mouse = MouseState{MouseButton::Left, MouseButtonState::Down, std::nullopt};
    ManifestFrame f1;
    f1.index = 1;
    f1.file = "frame_001.png";
    f1.annotation = "note";
    // This is the uint32 maximum, the largest value the reader accepts for this field.
    f1.duration_hint_ms = 4294967295u;
    f1.mouse = MouseState{MouseButton::Left, MouseButtonState::Up, InputModifier::Shift};
    f1.keyboard_event = KeyboardEvent::make("r", "Reverse");
    m.frames = {f0, f1};
    return m;
}

TEST(Manifest, WritesKeysInFieldOrderWithAbsentOptionalsLeftOut) {
    Manifest m;
    m.id = "atm_token";
    m.title = "ATM Token";
    m.version = "0.1.5";
    m.locale = "en";
    ManifestFrame f;
    f.file = "frame_000.png";
    f.narration = "n";
    f.duration_hint_ms = 2000;
    // A default MouseState is left and down with no modifier, so the expected text has no
    // "modifier" key.
    f.mouse = MouseState{};
    m.frames = {f};
    // This pins the two-space indentation, the key order, the index 0 taken from the default, and
    // the absence of a final line feed.
    EXPECT_EQ(to_json(m),
              "{\n"
              "  \"id\": \"atm_token\",\n"
              "  \"title\": \"ATM Token\",\n"
              "  \"version\": \"0.1.5\",\n"
              "  \"locale\": \"en\",\n"
              "  \"frames\": [\n"
              "    {\n"
              "      \"index\": 0,\n"
              "      \"file\": \"frame_000.png\",\n"
              "      \"narration\": \"n\",\n"
              "      \"duration_hint_ms\": 2000,\n"
              "      \"mouse\": {\n"
              "        \"button\": \"left\",\n"
              "        \"state\": \"down\"\n"
              "      }\n"
              "    }\n"
              "  ]\n"
              "}");
    // With no frames the output holds "frames": []. Next and variations appear in field order
    // between locale and frames, and prerequisite stays absent.
    m.frames.clear();
    m.variations = std::vector<std::string>{};
    m.next = "controls_quick_reference";
    EXPECT_EQ(to_json(m),
              "{\n  \"id\": \"atm_token\",\n  \"title\": \"ATM Token\",\n  \"version\": "
              "\"0.1.5\",\n  \"locale\": \"en\",\n  \"next\": \"controls_quick_reference\",\n  "
              "\"variations\": [],\n  \"frames\": []\n}");
}

TEST(Manifest, ReadsBackWhatItWrote) {
    const Manifest m = sample();
    const auto back = parse_manifest(to_json(m));
    ASSERT_TRUE(back.has_value()) << back.error();
    // The defaulted operator== compares every field, including whether each optional is present,
    // so any lost or altered value fails here.
    EXPECT_EQ(*back, m);
    ASSERT_TRUE(back->variations.has_value());  // present-but-empty survives
}

TEST(Manifest, ReadsKeysInAnyOrderAndSkipsUnknownKeys) {
    // The keys are shuffled at both levels. The unknown keys "extra" and "author" are skipped,
    // including the nested object and array under "extra".
    const auto m = parse_manifest(R"({"frames": [{"duration_hint_ms": 5, "narration": "",
        "file": "f", "index": 3, "extra": {"x": [1, 2]}}], "locale": "en", "author": "someone",
        "version": "1", "title": "T", "id": "i"})");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->id, "i");
    EXPECT_FALSE(m->prerequisite.has_value());
    // An absent list reads as nullopt, not as an empty vector.
    EXPECT_FALSE(m->variations.has_value());
    ASSERT_EQ(m->frames.size(), 1u);
    EXPECT_EQ(m->frames[0].index, 3u);
    EXPECT_EQ(m->frames[0].duration_hint_ms, 5u);
}

TEST(Manifest, MalformedManifestsEachGiveTheirError) {
    // head holds the four required header strings and with_frame wraps one frame in a complete
    // manifest, so each case varies only the part under test.
    const std::string head = R"("id": "i", "title": "t", "version": "v", "locale": "en")";
    auto with_frame = [&](const std::string& frame) {
        return "{" + head + R"(, "frames": [)" + frame + "]}";
    };
    const std::string frame_head = R"("index": 0, "file": "f", "narration": "n")";
    struct Case {
        std::string text;
        std::string error_fragment;
    };
    // The first two cases are malformed JSON and reach the library's message. The duplicate cases
    // are stopped by the key callback during parsing. All the others parse, then fail in the
    // readers. The cases -3, 1e30 and "0" all fail the same unsigned-integer check.
    const Case cases[] = {
        {"", "parse error"},
        {"{" + head, "parse error"},
        {"[]", "a manifest must be an object"},
        {"{" + head + "}", "missing field `frames`"},
        {R"({"title": "t", "version": "v", "locale": "en", "frames": []})", "missing field `id`"},
        {"{" + head + R"(, "id": "again", "frames": []})", "duplicate field `id`"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": 1, "index": 2})"),
         "duplicate field `index`"},
        {with_frame("{" + frame_head + "}"), "missing field `duration_hint_ms`"},
        {with_frame(R"({"file": "f", "narration": "n", "duration_hint_ms": 1})"),
         "missing field `index`"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": -1})"),
         "`duration_hint_ms` must be a non-negative integer"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": 1.5})"),
         "`duration_hint_ms` must be a non-negative integer"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": 4294967296})"),
         "`duration_hint_ms` is out of range"},
        {with_frame(R"({"index": -3, "file": "f", "narration": "n", "duration_hint_ms": 1})"),
         "`index` must be a non-negative integer"},
        {with_frame(R"({"index": 1e30, "file": "f", "narration": "n", "duration_hint_ms": 1})"),
         "`index` must be a non-negative integer"},
        {with_frame(R"({"index": "0", "file": "f", "narration": "n", "duration_hint_ms": 1})"),
         "`index` must be a non-negative integer"},
        {with_frame("{" + frame_head +
                    R"(, "duration_hint_ms": 1, "mouse": {"button": "left", "state": "down",
                    "modifier": "alt"}})"),
         "unknown variant `alt` for `modifier`"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": 1, "mouse": {"button": "right",
                    "state": "down"}})"),
         "unknown variant `right` for `button`"},
        {with_frame("{" + frame_head + R"(, "duration_hint_ms": 1, "mouse": {"button": "left"}})"),
         "missing field `state`"},
        {with_frame("{" + frame_head +
                    R"(, "duration_hint_ms": 1, "keyboard_event": {"key": "r"}})"),
         "missing field `label`"},
        {with_frame(R"({"index": 0, "file": 7, "narration": "n", "duration_hint_ms": 1})"),
         "`file` must be a string"},
        {"{" + head + R"(, "variations": "recipe_a", "frames": []})",
         "`variations` must be an array"},
        {"{" + head + R"(, "next": null, "frames": []})", "`next` must be a string"},
        {"{" + head + R"(, "frames": {}})", "`frames` must be an array"},
    };
    // Each case must fail, and its error must contain the fragment. The fragment is matched as a
    // substring, so library wording and values such as the number after "out of range: " need not
    // match exactly.
    for (const auto& c : cases) {
        const auto result = parse_manifest(c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_NE(result.error().find(c.error_fragment), std::string::npos)
            << c.text << "\n  gave: " << result.error();
    }
}

// Both frames use the same keys, and one adds a nested mouse object. Because each object has its
// own seen-key set, none of these count as duplicates.
TEST(Manifest, EqualKeysInDifferentObjectsAreNotDuplicates) {
    const auto m = parse_manifest(R"({"id": "i", "title": "t", "version": "v", "locale": "en",
        "frames": [{"index": 0, "file": "f", "narration": "n", "duration_hint_ms": 1,
                    "mouse": {"button": "left", "state": "up"}},
                   {"index": 1, "file": "f", "narration": "n", "duration_hint_ms": 1}]})");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->frames.size(), 2u);
}

}  // namespace
}  // namespace tessaglobe::pedagogy
