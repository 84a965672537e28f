#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "game/tessaglobe_app/tutorial/scripts.h"
#include "game/tessaglobe_pedagogy/manifest.h"

// The lessons' documentation: one "tutorial.md" per lesson folder and one "index.md" at the
// output root. Pages come from the scripts alone, never from the live game: each beat's demo
// actions are replayed on the script's letters, so a step says which letters the demo selects
// and what each word action turns them into.
namespace tessaglobe::app {

// The mouse and keyboard input one beat illustrates, for its manifest frames.
struct BeatInput {
    std::optional<pedagogy::MouseState> mouse;
    std::optional<pedagogy::KeyboardEvent> keyboard_event;
};

// The numbered step lines of a lesson page, one per beat, repeats of the previous line dropped.
std::vector<std::string> generate_beat_narrations(const PedagogyScript& script);

// The whole text of a lesson's "tutorial.md".
std::string build_tutorial_markdown(const PedagogyScript& script);

// The text of "index.md": every lesson under its prerequisite, roots in lesson order.
std::string build_pedagogy_index();

// Writes "index.md" under `root` (which must exist) and logs the outcome.
std::error_code write_pedagogy_index(const std::filesystem::path& root);

// The input of every beat in order, replaying the actions from the initial selection.
std::vector<BeatInput> beat_inputs(const PedagogyScript& script);

// Gives each frame the input of the beat that recorded it. A captured beat records one frame
// per drag step (the first of each drag narrated, the rest not) and then one narrated closing
// frame, so the frames are walked by that shape rather than by narration alone. Frames beyond
// what the beats recorded keep what they had.
void enrich_manifest_input_events(const PedagogyScript& script, pedagogy::Manifest& manifest);

struct RegenerationReport {
    // Lesson pages written.
    std::size_t regenerated = 0;
    // Whether every manifest, page and index that was due could be written.
    bool all_written = true;
};

// Rewrites every lesson's page under `root` (lessons with captured beats only where their
// "manifest.json" exists, after adding the input events to it) and then the index. Problems
// are logged lesson by lesson and never stop the pass. Every file is replaced atomically.
RegenerationReport regenerate_all_markdown(const std::filesystem::path& root);

}  // namespace tessaglobe::app
