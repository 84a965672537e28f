#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"

// The twenty built-in tutorial lessons as plain data. A lesson never names a board cell by
// index (numbering changes with the board size): it names positions on the two demo chains
// laid across the board when it starts, or the k-th sorted neighbour of a chain position, so
// every lesson stays valid on any board. Positions 0 to 9 address the primary chain, 10 and
// above the secondary chain (position minus 10).
namespace tessaglobe::app {

// A board cell named relative to the demo chains.
struct CellRef {
    enum class Tag : std::uint8_t { Chain = 0, Neighbor = 1 };
    Tag tag = Tag::Chain;
    std::uint32_t position = 0;
    // The neighbour number k for `Neighbor`; unused for `Chain`.
    std::uint32_t neighbor = 0;

    static constexpr CellRef chain(std::uint32_t position) { return {Tag::Chain, position, 0}; }
    static constexpr CellRef neighbor_of(std::uint32_t position, std::uint32_t k) {
        return {Tag::Neighbor, position, k};
    }
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

// What a demo step asks the game to do. The alternatives are in the kinds' fixed numbering
// (SelectPath 0 to MarkDoublePlay 13).
namespace demo {
struct SelectPath {
    std::vector<std::uint32_t> positions;
    float step = 0.0f;  // seconds per cell
};
struct PrependPath {
    // The first entry lands nearest the current first selected cell.
    std::vector<std::uint32_t> positions;
    float step = 0.0f;
};
struct TrimEnd {};
struct TrimStart {};
struct ClearSelection {};
struct WordAction {
    WordActionKind kind = WordActionKind::SwapEnds;
};
struct CameraHome {};
struct CameraRotate180 {};
struct CameraOrbit {
    float azimuth = 0.0f;    // radians
    float elevation = 0.0f;  // radians
    float duration = 0.0f;   // seconds
    std::optional<float> distance;
};
struct Pause {};
// Plays the selected word; the beat's remaining actions are skipped.
struct PlayWord {};
struct SelectCells {
    std::vector<CellRef> cells;
    float step = 0.0f;
};
// Two extra plays: the cell can be played in three words.
struct MarkTriplePlay {
    CellRef cell;
};
// One extra play: the cell can be played in two words.
struct MarkDoublePlay {
    CellRef cell;
};
}  // namespace demo

using DemoAction =
    std::variant<demo::SelectPath, demo::PrependPath, demo::TrimEnd, demo::TrimStart,
                 demo::ClearSelection, demo::WordAction, demo::CameraHome, demo::CameraRotate180,
                 demo::CameraOrbit, demo::Pause, demo::PlayWord, demo::SelectCells,
                 demo::MarkTriplePlay, demo::MarkDoublePlay>;

struct TimedDemoAction {
    DemoAction action;
    // Seconds from the moment the previous action of the beat finished (or the beat began);
    // never negative.
    float delay = 0.0f;
};

// One narrated step of a lesson.
struct PedagogyBeat {
    std::string id;
    std::string narration;
    std::vector<TimedDemoAction> actions;
    std::optional<std::string> annotation;
    // How long a viewer should dwell on the beat's frames; written as a hint, never waited for.
    std::uint32_t hold_ms = 0;
    bool capture = true;
};

struct NeighborLetter {
    std::uint32_t position = 0;
    std::uint32_t neighbor = 0;
    char letter = 'A';
};

struct ChainLetter {
    std::uint32_t position = 0;
    char letter = 'A';
};

struct PedagogyScript {
    // Lower case with underscores; also the lesson's capture folder name and the key of links.
    std::string id;
    std::string title;
    std::vector<PedagogyBeat> beats;
    std::vector<NeighborLetter> neighbor_letters;
    // When present the lesson starts from a fresh world.
    std::optional<std::vector<ChainLetter>> chain_letters;
    std::optional<std::vector<std::uint32_t>> initial_selection;
    std::optional<std::vector<std::string>> variations;
    std::optional<std::string> prerequisite;
    std::optional<std::string> next;
    std::optional<std::string> markdown;
    // Camera target (azimuth, elevation) in radians applied when the lesson starts.
    std::optional<std::pair<float, float>> start_orbit;
};

// The twenty lessons in their fixed order (capture queue, index roots, offline regeneration),
// built afresh on each call.
std::vector<PedagogyScript> all_scripts();

// The first lesson whose id equals `id` byte for byte.
std::optional<PedagogyScript> script_by_id(std::string_view id);

// The lessons of one all_scripts list by id.
std::map<std::string, PedagogyScript, std::less<>> scripts_by_id();

}  // namespace tessaglobe::app
