/*
 * Tests of the lesson script table, which all_scripts returns as an ordered list and script_by_id
 * and scripts_by_id look up by id. The checks cover the lesson count and order, unique ids, and
 * links to prerequisites, next lessons and variations that name existing lessons. They also pin
 * the shape of sample lessons, exact-match lookup, the letters and camera set up by some layouts,
 * and that the token lessons reach their cells only through position 5 and its indexed neighbours.
 */
#include "game/tessaglobe_app/tutorial/scripts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaglobe::app {
namespace {

TEST(PedagogyScripts, TwentyLessonsInOrderWithUniqueIdsAndConsistentLinks) {
    const auto scripts = all_scripts();
    ASSERT_EQ(scripts.size(), 20u);
    EXPECT_EQ(scripts.front().id, "camera_orbit");
    EXPECT_EQ(scripts.back().id, "controls_quick_reference");
    std::set<std::string> ids;
    // The id set is filled in its own pass before any link is checked, so a link to a lesson later
    // in the list still resolves; insert's second is false on a repeated id.
    for (const auto& s : scripts) EXPECT_TRUE(ids.insert(s.id).second) << s.id;
    for (const auto& s : scripts) {
        if (s.prerequisite) {
            EXPECT_TRUE(ids.contains(*s.prerequisite)) << s.id;
        }
        if (s.next) {
            EXPECT_TRUE(ids.contains(*s.next)) << s.id;
        }
        if (s.variations) {
            for (const auto& v : *s.variations) EXPECT_TRUE(ids.contains(v)) << s.id;
        }
        // For every shipped lesson the test requires each beat to be captured, carry no
        // annotation, and use no negative action delay.
        for (const auto& beat : s.beats) {
            EXPECT_TRUE(beat.capture) << beat.id;
            EXPECT_FALSE(beat.annotation.has_value()) << beat.id;
            for (const auto& a : beat.actions) EXPECT_GE(a.delay, 0.0f) << beat.id;
        }
    }
}

TEST(PedagogyScripts, LessonShapes) {
    struct Case {
        const char* id;
        const char* title;
        std::size_t beats;
        std::size_t initial_selection;
        bool markdown;
    };
    // Only a sample of lessons is listed here; the beat total below covers every lesson, so a beat
    // added or removed in any lesson changes 66.
    const Case cases[] = {
        {"camera_orbit", "Orbiting the Camera", 4, 0, true},
        {"camera_rotate_180", "Rotating 180°", 3, 0, false},
        {"trimming_from_the_end", "Trimming from the End", 2, 5, false},
        {"recipe_brute_force", "Recipe: Brute Force", 6, 4, false},
        {"randomize_action", "Randomize Action", 4, 0, true},
        {"double_play_token", "Double Play Token", 7, 0, true},
        {"triple_play_token", "Triple Play Token", 9, 0, true},
        {"controls_quick_reference", "Controls Quick Reference", 0, 0, true},
    };
    std::size_t total_beats = 0;
    for (const auto& s : all_scripts()) total_beats += s.beats.size();
    EXPECT_EQ(total_beats, 66u);
    for (const auto& c : cases) {
        const auto s = script_by_id(c.id);
        ASSERT_TRUE(s.has_value()) << c.id;
        EXPECT_EQ(s->title, c.title);
        EXPECT_EQ(s->beats.size(), c.beats) << c.id;
        // A lesson with no initial selection counts as size 0, so an absent selection and an empty
        // one compare alike.
        EXPECT_EQ(s->initial_selection ? s->initial_selection->size() : 0u, c.initial_selection)
            << c.id;
        EXPECT_EQ(s->markdown.has_value(), c.markdown) << c.id;
    }
}

TEST(PedagogyScripts, ScriptByIdMatchesBytesExactly) {
    const auto atm = script_by_id("atm_token");
    ASSERT_TRUE(atm.has_value());
    EXPECT_TRUE(atm->beats.empty());
    EXPECT_FALSE(atm->chain_letters.has_value());
    EXPECT_FALSE(atm->start_orbit.has_value());
    ASSERT_TRUE(atm->markdown.has_value());
    EXPECT_TRUE(atm->markdown->starts_with("The ATM token is the simplest token in Lexorb — "));
    EXPECT_TRUE(atm->markdown->ends_with("the coins are removed and the token is restored."));
    // Lookup is exact: a different case, the empty string or a trailing space finds nothing.
    EXPECT_FALSE(script_by_id("ATM_TOKEN").has_value());
    EXPECT_FALSE(script_by_id("").has_value());
    EXPECT_FALSE(script_by_id("atm_token ").has_value());
    // The map holds 20 entries, the same count as the ordered list, and the ids were shown unique
    // above, so each lesson has exactly one key.
    EXPECT_EQ(scripts_by_id().size(), 20u);
}

TEST(PedagogyScripts, BeatIdsCarryAShortLessonTag) {
    const auto s = script_by_id("recipe_reverse_cycle");
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->beats.size(), 4u);
    // The beat ids of this lesson start with the tag recipe_a rather than the lesson id, and the
    // test pins that tag.
    EXPECT_EQ(s->beats.front().id, "recipe_a.intro");
    EXPECT_EQ(s->beats.back().id, "recipe_a.result");
    EXPECT_EQ(s->beats[2].narration, "Cycle Backward shifts one position — BATH!");
    const auto& cycle = s->beats[2].actions.at(0);
    EXPECT_FLOAT_EQ(cycle.delay, 0.5f);
    ASSERT_TRUE(std::holds_alternative<demo::WordAction>(cycle.action));
    EXPECT_EQ(std::get<demo::WordAction>(cycle.action).kind, WordActionKind::CycleBackward);
}

TEST(PedagogyScripts, LettersAndCameraOfTheLayouts) {
    // Joins the chain letters in their stored order; value() throws if the lesson has no chain
    // letters.
    const auto word_on_chain = [](const PedagogyScript& s) {
        std::string word;
        for (const auto& l : s.chain_letters.value()) word += l.letter;
        return word;
    };
    EXPECT_EQ(word_on_chain(*script_by_id("sunbathing")), "SUNBATHING");
    const auto recipe = script_by_id("recipe_intro");
    EXPECT_EQ(word_on_chain(*recipe), "TABH");
    // The first chain letter sits at position 3, so chain letters carry explicit positions rather
    // than starting at 0.
    EXPECT_EQ(recipe->chain_letters->front().position, 3u);
    const auto home = script_by_id("camera_home");
    ASSERT_TRUE(home->start_orbit.has_value());
    EXPECT_FLOAT_EQ(home->start_orbit->first, 2.2f);
    EXPECT_FLOAT_EQ(home->start_orbit->second, -0.3f);
    const auto zoom = script_by_id("camera_zoom");
    const auto& zoom_in = zoom->beats[1].actions.at(0).action;
    const auto& orbit = std::get<demo::CameraOrbit>(zoom_in);
    EXPECT_FLOAT_EQ(orbit.duration, 1.0f);
    EXPECT_EQ(orbit.distance, 2.0f);
}

// The token lessons reach the cells around their Z only through its sorted neighbours, so they
// work on any board whose position 5 has enough neighbours.
TEST(PedagogyScripts, TokenLessonsAddressTheZsNeighboursOnly) {
    struct Case {
        const char* id;
        std::string neighbor_word;
    };
    // The neighbour word spells the letters by neighbour index k: double_play_token has 4 (A, P,
    // I, T) and triple_play_token 6.
    for (const Case& c : {Case{"double_play_token", "APIT"}, Case{"triple_play_token", "APITED"}}) {
        const auto s = script_by_id(c.id);
        ASSERT_TRUE(s.has_value());
        ASSERT_EQ(s->chain_letters->size(), 1u);
        EXPECT_EQ(s->chain_letters->front().position, 5u);
        EXPECT_EQ(s->chain_letters->front().letter, 'Z');
        std::string word;
        for (std::size_t k = 0; k < s->neighbor_letters.size(); ++k) {
            EXPECT_EQ(s->neighbor_letters[k].position, 5u);
            EXPECT_EQ(s->neighbor_letters[k].neighbor, k);
            word += s->neighbor_letters[k].letter;
        }
        EXPECT_EQ(word, c.neighbor_word);
        for (const auto& beat : s->beats) {
            for (const auto& timed : beat.actions) {
                if (const auto* sel = std::get_if<demo::SelectCells>(&timed.action)) {
                    for (const auto& ref : sel->cells) {
                        EXPECT_EQ(ref.position, 5u) << beat.id;
                        // Only neighbour references carry an index to bound; for double_play_token
                        // it must be below 4, the number of neighbours given letters.
                        if (ref.tag == CellRef::Tag::Neighbor) {
                            EXPECT_LT(ref.neighbor, word.size()) << beat.id;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessaglobe::app
