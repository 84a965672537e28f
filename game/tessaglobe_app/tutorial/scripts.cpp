/*
 * Builds the whole catalogue of tutorial lessons as PedagogyScript values, from the markdown
 * bodies and the small builders in the anonymous namespace. Each lesson sets an id and title,
 * optional prerequisite, next or variations links that name other lessons by id, a starting letter
 * layout on chain positions and neighbours, a camera start, an optional preselection and a list of
 * beats. Each beat pairs a narration with timed demo actions and a hold time. all_scripts rebuilds
 * the full list on every call, and script_by_id and scripts_by_id both call it and then pick or
 * index by id, so each lookup pays for a full rebuild. The links between lessons are plain
 * strings, and nothing here checks that they name a lesson that exists.
 */
#include "game/tessaglobe_app/tutorial/scripts.h"

#include <utility>

// Every lesson text lives in this file: titles, narrations, beat timings and markdown bodies.
// The texts are UTF-8 and shown to the player as they stand.
namespace tessaglobe::app {
namespace {

// ---- Markdown bodies ----

constexpr std::string_view CAMERA_ORBIT_BODY =
    R"(**Tip:** You don't need to hold Option (Alt) to orbit the camera. Clicking and dragging anywhere *outside* the tessaglobe also orbits freely — no modifier key required. Option+drag is useful when your cursor is already over the tessaglobe and you want to orbit without accidentally selecting tiles.)";

// The stated price of 3 coins per tile is what the randomize_action narration relies on: four
// tiles at 3 coins each give the 12 coins it quotes.
constexpr std::string_view RANDOMIZE_ACTION_BODY =
    R"(Randomize costs 3 coins per tile. It draws new letters from the same frequency-weighted distribution used to populate the board — common letters like E, T, A appear more often than rare ones like Q, Z, X.

**Warning:** Randomize is a gamble. You might get exactly what you need, or you might end up with an equally bad (or worse) set of letters and fewer coins to work with.)";

// Only the token name and the word count differ from the TriplePlay body below, so a wording
// change here usually belongs in both.
constexpr std::string_view DOUBLE_PLAY_TOKEN_BODY =
    R"(**In a real game,** the tiles around a DoublePlay target won't magically spell two ready-made words. You'll typically need to use word-building actions — Swap Ends, Reverse, Cycle — to rearrange nearby letters before each play. The cost of those actions is part of the strategy: is the combined score of two words worth the coins you'll spend building them?

**Tip:** DoublePlay shines on expensive, hard-to-replace letters like Z, X, J, or Q. Cheap vowels and common consonants are everywhere — you don't need a token to reuse them. Spend DoublePlay where it multiplies something scarce.)";

constexpr std::string_view TRIPLE_PLAY_TOKEN_BODY =
    R"(**In a real game,** the tiles around a TriplePlay target won't magically spell three ready-made words. You'll typically need to use word-building actions — Swap Ends, Reverse, Cycle — to rearrange nearby letters before each play. The cost of those actions is part of the strategy: is the combined score of three words worth the coins you'll spend building them?

**Tip:** TriplePlay shines on expensive, hard-to-replace letters like Z, X, J, or Q. Cheap vowels and common consonants are everywhere — you don't need a token to reuse them. Spend TriplePlay where it multiplies something scarce.)";

// The atm_token lesson shows only this body: it has no beats, letters or camera start, so nothing
// on the tessaglobe demonstrates these steps.
constexpr std::string_view ATM_TOKEN_BODY =
    R"(The ATM token is the simplest token in Lexorb — press a key, get coins.

## How to use it

1. Press **4** on your keyboard (the ATM slot in the token dock).
2. The ATM is consumed and a random payout of **25–75 coins** is added to your balance.
3. A notification confirms the payout amount.

That's it. No tile selection, no board interaction — just an instant coin injection.

## When to use it

- **Before a big Randomize:** If you need to redraw a large region but you're short on coins, pop the ATM first to fund it.
- **To unlock an action sequence:** Swap Ends, Reverse, and Cycle all cost coins. If you can see the word you need but can't afford the actions to build it, the ATM bridges the gap.
- **Early or late — your call:** Using it early gives you more flexibility for the rest of the game. Saving it for a clutch moment can rescue a losing position. There's no wrong time, but there's only one.

## Key details

- **One per game:** You start each game with exactly one ATM token.
- **Random payout:** The amount is drawn uniformly from 25–75 coins.
- **Undoable:** Like all actions, ATM can be undone with Cmd+Z — the coins are removed and the token is restored.)";

// Its tables give the meaning of the action keys that the recipe lessons use. Cycle Forward moves
// the last letter to the front and Cycle Backward moves the first letter to the end, which is how
// the recipe narrations reach BATH.
constexpr std::string_view CONTROLS_QUICK_REFERENCE_BODY =
    R"(A complete reference card for every keyboard shortcut, mouse gesture, and game control in Lexorb.

## Actions

Select two or more tiles, then press a key to rearrange the letters. Each action costs coins based on the selection length.

| Key | Action | What it does |
|-----|--------|--------------|
| **S** | Swap Ends | Swap the first and last letters |
| **R** | Reverse | Reverse the entire selection |
| **W** | Cycle Forward | Move the last letter to the first position |
| **Q** | Cycle Backward | Move the first letter to the last position |

## Tokens

Tokens occupy numbered dock slots. Press the slot number to activate.

| Key | Token | Effect |
|-----|-------|--------|
| **1** | Magic Swap | Swap any two selected tiles for free (no coin cost) |
| **2** | Double Play | Mark a tile for use in two words |
| **3** | Triple Play | Mark a tile for use in three words |
| **4** | ATM | Instant payout of 25–75 coins |

Earned tokens fill the next open slot (keys 5–9, 0).

## Undo / Redo

| Shortcut | Action |
|----------|--------|
| **⌘Z** | Undo the last action (refunds coins) |
| **⌘⇧Z** | Redo |

## Word Play

Select tiles that spell a valid word (3+ letters), then click the **Play** button in the word bar. There is no keyboard shortcut for playing a word.

## Selection Gestures

All selection is done by clicking and dragging on the tessaglobe. Modifier keys change the gesture type.

| Modifier | Where you click | Gesture | What it does |
|----------|----------------|---------|-------------|
| *(none)* | Any tile | **Paint** | Start a fresh selection, drag to accumulate adjacent tiles |
| **⌃** | First selected tile | **Prepend** | Extend the selection backward from its start |
| **⌃** | Last selected tile | **Append** | Extend the selection forward from its end |
| **⌃** | Middle selected tile | **Splice** | Insert new tiles into the selection after this tile |
| **⇧** | Selected tile | **Delete** | Remove tiles from the selection by dragging over them |
| **⇧⌃** | Any tile | **Great Circle** | Select an arc of tiles along a great circle |
| **⌥** | Any tile | **Halo** | Select a ring of tiles at a fixed distance from center |

## Camera

| Control | What it does |
|---------|--------------|
| **Drag outside tessaglobe** | Orbit the camera freely |
| **⌥ drag** | Orbit even when cursor is over tiles |
| **Scroll wheel / trackpad pinch** | Zoom in or out |
| **Home button** (camera toolbar) | Reset camera to default position |
| **Rotate button** (camera toolbar) | Flip to the opposite side of the tessaglobe |

## Key Symbols

| Symbol | Key |
|--------|-----|
| ⌘ | Command |
| ⇧ | Shift |
| ⌃ | Control |
| ⌥ | Option (Alt) |

## Tips

- Action keys require a selection of 2+ tiles and enough coins.
- Token slots are numbered left-to-right in the dock at the bottom of the screen.
- Dragging onto an empty (unlettered) tile blocks the gesture for the rest of that drag.
- All actions and token activations are undoable. Word plays are permanent.)";
// ---- Builders ----

TimedDemoAction timed(DemoAction action, float delay) {
    // Pairs one demo action with its delay. The action is taken by value and moved in, so passing
    // a temporary such as demo::CameraHome{} costs no extra copy.
    return TimedDemoAction{std::move(action), delay};
}

// Builds a beat from an id, a narration, its timed actions and a hold time in milliseconds. An
// empty action list makes a beat that only shows its narration over the current view for hold_ms.
PedagogyBeat beat(std::string id, std::string narration, std::vector<TimedDemoAction> actions,
                  std::uint32_t hold_ms) {
    PedagogyBeat b;
    b.id = std::move(id);
    b.narration = std::move(narration);
    b.actions = std::move(actions);
    b.hold_ms = hold_ms;
    // Every beat in this file goes through this builder, so every beat has capture set. No lesson
    // changes it afterwards.
    b.capture = true;
    return b;
}

// Consecutive chain positions from `first`, one per letter.
std::vector<ChainLetter> letters_from(std::uint32_t first, std::string_view letters) {
    // The post-increment gives the first letter the position `first` itself. For example,
    // letters_from(3, "TABH") yields T at 3, A at 4, B at 5 and H at 6, and an empty string yields
    // an empty vector.
    std::vector<ChainLetter> out;
    for (char c : letters) out.push_back({first++, c});
    return out;
}

// S, U, N, B, A, T, H, I, N, G on chain positions 0 to 9.
std::vector<ChainLetter> sunbathing_layout() {
    // With this layout, selection {3, 4, 5, 6} spells BATH, path {7, 8, 9} adds I, N, G, and the
    // prepend path {2, 1, 0} walks outward through N, U, S. The selection lessons depend on these
    // positions.
    return letters_from(0, "SUNBATHING");
}

// The sorted neighbours 0, 1, 2, ... of one chain position, one per letter.
std::vector<NeighborLetter> neighbors_of(std::uint32_t position, std::string_view letters) {
    std::vector<NeighborLetter> out;
    std::uint32_t k = 0;
    for (char c : letters) out.push_back({position, k++, c});
    return out;
}

}  // namespace

// ---- The lessons ----

std::vector<PedagogyScript> all_scripts() {
    std::vector<PedagogyScript> scripts;
    // The blocks below build exactly 20 lessons, so this reserve fits the list. Adding a lesson
    // only costs a reallocation and does not change the result.
    scripts.reserve(20);
    // ---- camera_orbit ----
    {
        // Each lesson is built in its own block with a fresh script and moved into the list at the
        // end of the block, so no field leaks from one lesson into the next.
        PedagogyScript s;
        s.id = "camera_orbit";
        s.title = "Orbiting the Camera";
        s.next = "camera_zoom";
        s.chain_letters = sunbathing_layout();
        // Most lessons start from this same orbit pair. camera_home starts from a different one so
        // that its Home beat has a visible move to make.
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.markdown = std::string(CAMERA_ORBIT_BODY);
        // The intro beat has no actions, so the player first sees the starting view for two
        // seconds before any camera motion.
        s.beats.push_back(beat("camera_orbit.intro",
                               "The tessaglobe seen from the default camera position.", {}, 2000));
        // The orbit goes to 1.8 in the first value here and to -0.4 in the next beat, so the two
        // beats swing the view in opposite directions. The std::nullopt fourth value is left unset
        // in both orbit beats.
        s.beats.push_back(beat("camera_orbit.orbit_right",
                               "Option+drag (Alt+drag) to orbit the camera around the tessaglobe.",
                               {timed(demo::CameraOrbit{1.8f, 0.3f, 1.2f, std::nullopt}, 0.3f)},
                               2000));
        s.beats.push_back(beat("camera_orbit.orbit_left",
                               "Drag in any direction to see different faces of the tessaglobe.",
                               {timed(demo::CameraOrbit{-0.4f, 0.6f, 1.2f, std::nullopt}, 0.3f)},
                               2000));
        // CameraHome carries no fields, so it returns to whatever the home position is rather than
        // to this lesson's start_orbit.
        s.beats.push_back(beat("camera_orbit.home", "The camera returns to the home position.",
                               {timed(demo::CameraHome{}, 0.3f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- camera_zoom ----
    {
        PedagogyScript s;
        s.id = "camera_zoom";
        s.title = "Zooming In and Out";
        // The camera lessons form a chain through paired prerequisite and next links:
        // camera_orbit, camera_zoom, camera_home, camera_rotate_180. The last one has no next.
        s.prerequisite = "camera_orbit";
        s.next = "camera_home";
        s.chain_letters = sunbathing_layout();
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(
            beat("camera_zoom.intro", "The tessaglobe at normal zoom level.", {}, 2000));
        // Both zoom beats reuse the start orbit 0.6 and 0.4 with the third value at 1.0 and change
        // only the fourth value: 2.0 for the zoom-in beat and 4.5 for the zoom-out beat.
        s.beats.push_back(
            beat("camera_zoom.zoom_in",
                 "Scroll up (or pinch outward on a trackpad) to zoom in for a closer look.",
                 {timed(demo::CameraOrbit{0.6f, 0.4f, 1.0f, 2.0f}, 0.3f)}, 2000));
        s.beats.push_back(beat("camera_zoom.zoom_out",
                               "Scroll down (or pinch inward) to zoom out for a wider view.",
                               {timed(demo::CameraOrbit{0.6f, 0.4f, 1.0f, 4.5f}, 0.3f)}, 2000));
        s.beats.push_back(beat("camera_zoom.home",
                               "The Home button restores the default zoom level.",
                               {timed(demo::CameraHome{}, 0.3f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- camera_home ----
    {
        PedagogyScript s;
        s.id = "camera_home";
        s.title = "Resetting the Camera";
        s.prerequisite = "camera_zoom";
        s.next = "camera_rotate_180";
        s.chain_letters = sunbathing_layout();
        // This start differs from the usual {0.6, 0.4}, which gives the intro's "unusual angle"
        // and a visible snap back on reset.
        s.start_orbit = std::pair{2.2f, -0.3f};
        s.beats.push_back(
            beat("camera_home.intro", "The camera has been moved to an unusual angle.", {}, 2000));
        s.beats.push_back(
            beat("camera_home.reset",
                 "Click the Home icon in the toolbar to snap back to the default view.",
                 {timed(demo::CameraHome{}, 0.5f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- camera_rotate_180 ----
    {
        PedagogyScript s;
        s.id = "camera_rotate_180";
        s.title = "Rotating 180°";
        s.prerequisite = "camera_home";
        s.chain_letters = sunbathing_layout();
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(
            beat("camera_rotate_180.intro", "The front face of the tessaglobe.", {}, 2000));
        // The lesson sends CameraRotate180 twice, so the second flip brings the view back to the
        // front face where the lesson began.
        s.beats.push_back(
            beat("camera_rotate_180.flip",
                 "Click the Rotate button to flip to the opposite side of the tessaglobe.",
                 {timed(demo::CameraRotate180{}, 0.5f)}, 2000));
        s.beats.push_back(beat("camera_rotate_180.return",
                               "Click Rotate again to return to the front.",
                               {timed(demo::CameraRotate180{}, 0.5f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- basic_selection ----
    {
        PedagogyScript s;
        s.id = "basic_selection";
        s.title = "Selecting Tiles";
        s.next = "extending_a_selection";
        s.chain_letters = sunbathing_layout();
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("basic_selection.intro",
                               "Each tile on the tessaglobe carries a letter.", {}, 2000));
        // The path 3, 4, 5, 6 lands on B, A, T, H of the sunbathing layout, so the demo selects
        // BATH from an empty selection.
        s.beats.push_back(beat("basic_selection.select",
                               "Click a tile and drag to select adjacent letters.",
                               {timed(demo::SelectPath{{3, 4, 5, 6}, 0.4f}, 0.3f)}, 1200));
        scripts.push_back(std::move(s));
    }
    // ---- extending_a_selection ----
    {
        PedagogyScript s;
        s.id = "extending_a_selection";
        s.title = "Extending a Selection";
        s.prerequisite = "basic_selection";
        s.next = "sunbathing";
        s.chain_letters = sunbathing_layout();
        // The lesson starts with BATH already selected. Its extend path 7, 8, 9 then appends I, N,
        // G in order to give BATHING.
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("extending.intro", "You already have BATH selected.", {}, 2000));
        s.beats.push_back(
            beat("extending.extend",
                 "Ctrl+click the last tile and drag to extend — BATH becomes BATHING.",
                 {timed(demo::SelectPath{{7, 8, 9}, 0.4f}, 0.3f)}, 1200));
        scripts.push_back(std::move(s));
    }
    // ---- prepending_a_selection ----
    {
        PedagogyScript s;
        s.id = "prepending_a_selection";
        s.title = "Prepending a Selection";
        // The prepending lesson shares its prerequisite and its next with extending_a_selection,
        // so both are side branches that lead into sunbathing.
        s.prerequisite = "basic_selection";
        s.next = "sunbathing";
        s.chain_letters = sunbathing_layout();
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("prepending.intro", "You already have BATH selected.", {}, 2000));
        s.beats.push_back(
            beat("prepending.prepend",
                 "Ctrl+click the first tile and drag to prepend — BATH becomes SUNBATH.",
                 {timed(demo::PrependPath{{2, 1, 0}, 0.4f}, 0.3f)}, 1200));
        scripts.push_back(std::move(s));
    }
    // ---- trimming_from_the_end ----
    {
        PedagogyScript s;
        s.id = "trimming_from_the_end";
        s.title = "Trimming from the End";
        s.prerequisite = "extending_a_selection";
        s.next = "trimming_from_the_start";
        s.chain_letters = sunbathing_layout();
        // Position 7 holds I, so this preselection reads BATHI. TrimEnd drops the last tile and
        // leaves 3 to 6, BATH.
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6, 7};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("trim_end.intro",
                               "You overshot by one letter — BATHI instead of BATH.", {}, 2000));
        s.beats.push_back(beat("trim_end.trim",
                               "Shift+click the last tile to remove it. BATHI becomes BATH.",
                               {timed(demo::TrimEnd{}, 0.5f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- trimming_from_the_start ----
    {
        PedagogyScript s;
        s.id = "trimming_from_the_start";
        s.title = "Trimming from the Start";
        s.prerequisite = "trimming_from_the_end";
        s.chain_letters = sunbathing_layout();
        // Position 2 holds N, so this preselection reads NBATH. TrimStart drops the first tile and
        // leaves 3 to 6, BATH. The lesson has no next, so it ends the trimming branch.
        s.initial_selection = std::vector<std::uint32_t>{2, 3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("trim_start.intro",
                               "You started one tile too early — NBATH instead of BATH.", {},
                               2000));
        s.beats.push_back(beat("trim_start.trim",
                               "Shift+click the first tile to remove it. NBATH becomes BATH.",
                               {timed(demo::TrimStart{}, 0.5f)}, 2000));
        scripts.push_back(std::move(s));
    }
    // ---- sunbathing ----
    {
        PedagogyScript s;
        s.id = "sunbathing";
        s.title = "Building a Longer Word";
        s.prerequisite = "extending_a_selection";
        s.chain_letters = sunbathing_layout();
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("sunbathing.intro", "You already have BATH selected.", {}, 2000));
        // The extend beat runs before the prepend beat, so the prepend starts from BATHING at 3 to
        // 9 and ends with all ten positions, 0 to 9, selected as SUNBATHING.
        s.beats.push_back(beat("sunbathing.extend", "Extend from the last tile to spell BATHING.",
                               {timed(demo::SelectPath{{7, 8, 9}, 0.4f}, 0.3f)}, 1200));
        s.beats.push_back(beat("sunbathing.prepend",
                               "Now prepend from the first tile — BATHING becomes SUNBATHING.",
                               {timed(demo::PrependPath{{2, 1, 0}, 0.4f}, 0.3f)}, 1200));
        scripts.push_back(std::move(s));
    }
    // ---- playing_a_word ----
    {
        PedagogyScript s;
        s.id = "playing_a_word";
        s.title = "Playing a Word";
        // This lesson has neither a prerequisite nor a next and stands apart from the selection
        // chain.
        s.chain_letters = sunbathing_layout();
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(
            beat("playing_a_word.intro", "Find a word hiding in the tiles.", {}, 2000));
        s.beats.push_back(beat(
            "playing_a_word.select",
            "Select tiles that spell a word. The Play button lights up when the word is valid.",
            {timed(demo::SelectPath{{3, 4, 5, 6}, 0.35f}, 0.3f)}, 1200));
        // PlayWord names no cells. The select beat just before it is what puts BATH in place for
        // this play.
        s.beats.push_back(beat("playing_a_word.play", "Click Play to score.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2000));
        s.beats.push_back(beat("playing_a_word.locked", "Played tiles lock in place.", {}, 2500));
        scripts.push_back(std::move(s));
    }
    // ---- recipe_intro ----
    {
        PedagogyScript s;
        s.id = "recipe_intro";
        s.title = "Rearranging Letters";
        // The three variations each name recipe_intro as their prerequisite, so they branch from
        // this lesson rather than following one another.
        s.variations = std::vector<std::string>{"recipe_reverse_cycle", "recipe_cycle_reverse",
                                                "recipe_brute_force"};
        // T, A, B, H sit on the same positions 3 to 6 that BATH uses in the sunbathing layout, so
        // the same selection path applies. Positions 0 to 2 and 7 to 9 get no letters here.
        s.chain_letters = letters_from(3, "TABH");
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(
            beat("recipe_intro.board", "These four tiles hold the letters T, A, B, H.", {}, 2000));
        s.beats.push_back(beat("recipe_intro.select",
                               "Select them — TABH. The word BATH is hiding in there.",
                               {timed(demo::SelectPath{{3, 4, 5, 6}, 0.4f}, 0.3f)}, 1200));
        scripts.push_back(std::move(s));
    }
    // ---- recipe_reverse_cycle ----
    {
        PedagogyScript s;
        s.id = "recipe_reverse_cycle";
        s.title = "Recipe: Reverse + Cycle";
        s.prerequisite = "recipe_intro";
        s.chain_letters = letters_from(3, "TABH");
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("recipe_a.intro",
                               "TABH selected. Recipe: Reverse, then Cycle Backward.", {}, 2000));
        // Trace: Reverse turns TABH into HBAT. Cycle Backward in the next beat moves the first
        // letter to the end, so HBAT becomes BATH.
        s.beats.push_back(beat("recipe_a.reverse", "Reverse mirrors the letters.",
                               {timed(demo::WordAction{WordActionKind::Reverse}, 0.5f)}, 2000));
        s.beats.push_back(
            beat("recipe_a.cycle_backward", "Cycle Backward shifts one position — BATH!",
                 {timed(demo::WordAction{WordActionKind::CycleBackward}, 0.5f)}, 2000));
        // The coin figure is narration only. No cost is computed here, so it must be kept in step
        // with the game's action prices by hand.
        s.beats.push_back(
            beat("recipe_a.result", "Two moves, 9 coins. That's the cheapest path.", {}, 2500));
        scripts.push_back(std::move(s));
    }
    // ---- recipe_cycle_reverse ----
    {
        PedagogyScript s;
        s.id = "recipe_cycle_reverse";
        s.title = "Recipe: Cycle + Reverse";
        s.prerequisite = "recipe_intro";
        s.chain_letters = letters_from(3, "TABH");
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("recipe_b.intro", "Same puzzle, different recipe.", {}, 2000));
        // Trace: Cycle Forward moves the last letter to the front, so TABH becomes HTAB. Reverse
        // in the next beat turns HTAB into BATH.
        s.beats.push_back(
            beat("recipe_b.cycle_forward", "Cycle Forward brings the last letter to the front.",
                 {timed(demo::WordAction{WordActionKind::CycleForward}, 0.5f)}, 2000));
        s.beats.push_back(beat("recipe_b.reverse", "Reverse finishes the job.",
                               {timed(demo::WordAction{WordActionKind::Reverse}, 0.5f)}, 2000));
        s.beats.push_back(beat("recipe_b.result",
                               "Also 9 coins — equally cheap, completely different path.", {},
                               2500));
        scripts.push_back(std::move(s));
    }
    // ---- recipe_brute_force ----
    {
        PedagogyScript s;
        s.id = "recipe_brute_force";
        s.title = "Recipe: Brute Force";
        s.prerequisite = "recipe_intro";
        s.chain_letters = letters_from(3, "TABH");
        s.initial_selection = std::vector<std::uint32_t>{3, 4, 5, 6};
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.beats.push_back(beat("recipe_c.intro", "One more way — brute force.", {}, 2000));
        // Trace: Reverse gives HBAT. The three Cycle Forward beats then give THBA, ATHB and
        // finally BATH, which is the four moves the result beat counts.
        s.beats.push_back(beat("recipe_c.reverse", "Start with Reverse again.",
                               {timed(demo::WordAction{WordActionKind::Reverse}, 0.5f)}, 2000));
        // The two middle cycle beats hold for 1500 ms instead of 2000 ms, which keeps the repeated
        // steps brisk while the beat that reaches BATH holds longer.
        s.beats.push_back(beat("recipe_c.cycle1", "Cycle Forward once…",
                               {timed(demo::WordAction{WordActionKind::CycleForward}, 0.5f)},
                               1500));
        s.beats.push_back(beat("recipe_c.cycle2", "…twice…",
                               {timed(demo::WordAction{WordActionKind::CycleForward}, 0.5f)},
                               1500));
        s.beats.push_back(beat("recipe_c.cycle3", "…three times. BATH!",
                               {timed(demo::WordAction{WordActionKind::CycleForward}, 0.5f)},
                               2000));
        s.beats.push_back(
            beat("recipe_c.result", "Four moves, 15 coins. It works — but costs more.", {}, 2500));
        scripts.push_back(std::move(s));
    }
    // ---- randomize_action ----
    {
        PedagogyScript s;
        s.id = "randomize_action";
        s.title = "Randomize Action";
        s.next = "double_play_token";
        // Q, X, J, K fill positions 3 to 6, so the usual path 3, 4, 5, 6 selects all four tiles
        // for the redraw.
        s.chain_letters = letters_from(3, "QXJK");
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.markdown = std::string(RANDOMIZE_ACTION_BODY);
        s.beats.push_back(
            beat("randomize.intro",
                 "Q, X, J, K — four expensive consonants and no vowels. Nothing spells here.", {},
                 3000));
        s.beats.push_back(beat("randomize.select", "Select the tiles you want to redraw.",
                               {timed(demo::SelectPath{{3, 4, 5, 6}, 0.35f}, 0.3f)}, 2000));
        // Four tiles at the 3 coins per tile stated in the markdown body give the 12 coins quoted.
        // The letters that result are not set by this script.
        s.beats.push_back(
            beat("randomize.execute",
                 "Press Randomize — 12 coins for four new letters drawn from the bag.",
                 {timed(demo::WordAction{WordActionKind::Randomize}, 0.5f)}, 2500));
        s.beats.push_back(
            beat("randomize.result",
                 "New letters, new possibilities — or new problems. That's the gamble.", {}, 3000));
        scripts.push_back(std::move(s));
    }
    // ---- double_play_token ----
    {
        PedagogyScript s;
        s.id = "double_play_token";
        s.title = "Double Play Token";
        s.next = "triple_play_token";
        // Only position 5 gets a chain letter, Z. Its neighbour indices 0 to 3 hold A, P, I, T, so
        // each word below is the Z plus two neighbours.
        s.chain_letters = letters_from(5, "Z");
        s.neighbor_letters = neighbors_of(5, "APIT");
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.markdown = std::string(DOUBLE_PLAY_TOKEN_BODY);
        s.beats.push_back(
            beat("double_play.intro",
                 "A Z tile surrounded by common letters — a perfect DoublePlay target.", {}, 2500));
        s.beats.push_back(beat("double_play.activate",
                               "Select Z and activate DoublePlay. The tile recesses — it can now "
                               "be played in two words.",
                               {timed(demo::SelectCells{{CellRef::chain(5)}, 0.0f}, 0.5f),
                                timed(demo::MarkDoublePlay{CellRef::chain(5)}, 0.6f)},
                               3000));
        s.beats.push_back(
            beat("double_play.select_zap", "Select Z → A → P to spell ZAP.",
                 {timed(demo::ClearSelection{}, 0.3f),
                  timed(demo::SelectCells{{CellRef::chain(5), CellRef::neighbor_of(5, 0),
                                           CellRef::neighbor_of(5, 1)},
                                          0.35f},
                        0.3f)},
                 2000));
        s.beats.push_back(beat("double_play.play_zap",
                               "ZAP scores 14 coins. A and P lock, but Z stays — one play remains.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2500));
        s.beats.push_back(
            beat("double_play.select_zit", "Select Z → I → T to spell ZIT.",
                 {timed(demo::ClearSelection{}, 0.3f),
                  timed(demo::SelectCells{{CellRef::chain(5), CellRef::neighbor_of(5, 2),
                                           CellRef::neighbor_of(5, 3)},
                                          0.35f},
                        0.3f)},
                 2000));
        s.beats.push_back(beat("double_play.play_zit",
                               "ZIT scores 12 coins — Z's final play. All five tiles locked.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2500));
        // The narrated total is the sum of the two plays: 14 + 12 = 26 coins.
        s.beats.push_back(beat(
            "double_play.result",
            "Two words, 26 coins — from one Z tile that would normally score just 10.", {}, 3000));
        scripts.push_back(std::move(s));
    }
    // ---- triple_play_token ----
    {
        PedagogyScript s;
        s.id = "triple_play_token";
        s.title = "Triple Play Token";
        s.next = "atm_token";
        s.chain_letters = letters_from(5, "Z");
        // The two extra letters E and D become neighbour indices 4 and 5. They make the third
        // word, ZED, while ZAP and ZIT keep the indices they have in the DoublePlay lesson.
        s.neighbor_letters = neighbors_of(5, "APITED");
        s.start_orbit = std::pair{0.6f, 0.4f};
        s.markdown = std::string(TRIPLE_PLAY_TOKEN_BODY);
        s.beats.push_back(
            beat("triple_play.intro",
                 "A Z tile surrounded by common letters — a perfect TriplePlay target.", {}, 2500));
        s.beats.push_back(beat("triple_play.activate",
                               "Select Z and activate TriplePlay. The tile recesses — it can now "
                               "be played in three words.",
                               {timed(demo::SelectCells{{CellRef::chain(5)}, 0.0f}, 0.5f),
                                timed(demo::MarkTriplePlay{CellRef::chain(5)}, 0.6f)},
                               3000));
        s.beats.push_back(
            beat("triple_play.select_zap", "Select Z → A → P to spell ZAP.",
                 {timed(demo::ClearSelection{}, 0.3f),
                  timed(demo::SelectCells{{CellRef::chain(5), CellRef::neighbor_of(5, 0),
                                           CellRef::neighbor_of(5, 1)},
                                          0.35f},
                        0.3f)},
                 2000));
        s.beats.push_back(beat("triple_play.play_zap",
                               "ZAP scores 14 coins. A and P lock, but Z stays — two plays remain.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2500));
        s.beats.push_back(
            beat("triple_play.select_zit", "Select Z → I → T to spell ZIT.",
                 {timed(demo::ClearSelection{}, 0.3f),
                  timed(demo::SelectCells{{CellRef::chain(5), CellRef::neighbor_of(5, 2),
                                           CellRef::neighbor_of(5, 3)},
                                          0.35f},
                        0.3f)},
                 2000));
        s.beats.push_back(beat("triple_play.play_zit",
                               "ZIT scores 12 coins. Z rises one notch — one play left.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2500));
        s.beats.push_back(
            beat("triple_play.select_zed", "Select Z → E → D to spell ZED.",
                 {timed(demo::ClearSelection{}, 0.3f),
                  timed(demo::SelectCells{{CellRef::chain(5), CellRef::neighbor_of(5, 4),
                                           CellRef::neighbor_of(5, 5)},
                                          0.35f},
                        0.3f)},
                 2000));
        s.beats.push_back(beat("triple_play.play_zed",
                               "ZED scores 13 coins — Z's final play. All seven tiles locked.",
                               {timed(demo::PlayWord{}, 0.5f)}, 2500));
        // The narrated total is the sum of the three plays: 14 + 12 + 13 = 39 coins.
        s.beats.push_back(
            beat("triple_play.result",
                 "Three words, 39 coins — from one Z tile that would normally score just 10.", {},
                 3000));
        scripts.push_back(std::move(s));
    }
    // ---- atm_token ----
    {
        // The token lessons are linked through next: randomize_action, double_play_token,
        // triple_play_token, atm_token and then controls_quick_reference. This lesson and the last
        // one carry only markdown, with no beats, letters or camera start.
        PedagogyScript s;
        s.id = "atm_token";
        s.title = "ATM Token";
        s.next = "controls_quick_reference";
        s.markdown = std::string(ATM_TOKEN_BODY);
        scripts.push_back(std::move(s));
    }
    // ---- controls_quick_reference ----
    {
        PedagogyScript s;
        s.id = "controls_quick_reference";
        s.title = "Controls Quick Reference";
        s.markdown = std::string(CONTROLS_QUICK_REFERENCE_BODY);
        // The quick reference has no next, so it ends the token chain.
        scripts.push_back(std::move(s));
    }
    return scripts;
}

// Rebuilds every lesson and returns the first one whose id matches, or nullopt for an unknown or
// empty id. The std::move is needed because the loop variable is a reference into the temporary
// vector, which lives until the loop ends, so the match is moved out of it rather than copied.
std::optional<PedagogyScript> script_by_id(std::string_view id) {
    for (auto& script : all_scripts()) {
        if (script.id == id) return std::move(script);
    }
    return std::nullopt;
}

// The transparent std::less<> comparator lets callers look lessons up with a std::string_view
// without building a std::string.
std::map<std::string, PedagogyScript, std::less<>> scripts_by_id() {
    std::map<std::string, PedagogyScript, std::less<>> map;
    for (auto& script : all_scripts()) {
        // The id is copied before the move, so the key stays independent of the script being moved
        // into the value.
        const std::string id = script.id;
        // emplace keeps the first lesson stored under a key, so if two lessons ever shared an id
        // the later one would be dropped silently.
        map.emplace(id, std::move(script));
    }
    return map;
}

}  // namespace tessaglobe::app
