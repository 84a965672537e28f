/*
 * Builds each pedagogy lesson's Markdown page, the lesson index and the input events of its
 * recorded frames, all from the script definitions. A LetterBoard holds a script's letters, and
 * narrate replays each demo action on it, turning the action into a step line while updating the
 * simulated selection. beat_inputs replays the same selection rules to work out which mouse
 * modifier or key each beat shows. enrich_manifest_input_events hands those per-beat inputs to the
 * frames of a recorded manifest. regenerate_all_markdown runs this per lesson folder (manifest,
 * animation, then page) and finally writes the index.
 */
#include "game/tessaglobe_app/tutorial/markdown.h"

#include <fmt/core.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "game/tessaglobe_app/rules/action_table.h"
#include "game/tessaglobe_app/rules/atomic_file.h"
#include "game/tessaglobe_app/tutorial/animation.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
using Key = std::uint64_t;

// Merges several lambdas into one visitor for std::visit; C++20 aggregate deduction lets
// Overloaded{...} be written without a deduction guide.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// ---- Letter simulation ----

Key chain_key(std::uint32_t position) {
    return position;
}

// Neighbour keys start at 10000 so they stay apart from chain keys: position 3, neighbour 2 gives
// 10302. Keys stay distinct only while chain positions are below 10000 and k is below 100.
Key neighbor_key(std::uint32_t position, std::uint32_t k) {
    return 10000 + 100 * static_cast<Key>(position) + k;
}

// Chain references use the bare position; every other tag is treated as a neighbour reference.
Key ref_key(const CellRef& ref) {
    return ref.tag == CellRef::Tag::Chain ? chain_key(ref.position)
                                          : neighbor_key(ref.position, ref.neighbor);
}

std::vector<Key> keys_of(const std::vector<std::uint32_t>& positions) {
    return {positions.begin(), positions.end()};
}

std::vector<Key> keys_of(const std::vector<CellRef>& refs) {
    std::vector<Key> keys;
    for (const auto& ref : refs) keys.push_back(ref_key(ref));
    return keys;
}

// The script's letters and the selection the demo has built so far.
class LetterBoard {
public:
    // A later letter entry for the same key overwrites an earlier one.
    explicit LetterBoard(const PedagogyScript& script) {
        if (script.chain_letters) {
            for (const auto& l : *script.chain_letters) letters_[chain_key(l.position)] = l.letter;
        }
        for (const auto& l : script.neighbor_letters) {
            letters_[neighbor_key(l.position, l.neighbor)] = l.letter;
        }
        if (script.initial_selection) selection = keys_of(*script.initial_selection);
    }

    // Letters are shown upper-case. A key with no letter gives an empty string, so word skips it
    // and letter_list leaves it out.
    std::string letter(Key key) const {
        const auto it = letters_.find(key);
        if (it == letters_.end()) return {};
        return std::string(1,
                           static_cast<char>(std::toupper(static_cast<unsigned char>(it->second))));
    }
    std::string word(const std::vector<Key>& keys) const {
        std::string out;
        for (Key k : keys) out += letter(k);
        return out;
    }
    std::string letter_list(const std::vector<Key>& keys) const {
        std::vector<std::string> parts;
        for (Key k : keys) {
            if (auto l = letter(k); !l.empty()) parts.push_back(std::move(l));
        }
        // Two lettered keys spelling A and T give "A, T".
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    std::vector<Key> selection;

private:
    std::map<Key, char> letters_;
};

// The keys move as the action moves the tiles; Randomize moves none.
void permute(std::vector<Key>& keys, WordActionKind kind) {
    // source(k, n) names the old index whose key lands at index k after the action on n tiles. The
    // copy is needed because reading from keys while overwriting it would pick up entries already
    // moved. A null source, or an empty selection, leaves the keys as they are.
    const auto source = tile_action(kind).source;
    if (source == nullptr || keys.empty()) return;
    const std::vector<Key> before = keys;
    for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = before[source(k, keys.size())];
}

// The step line of a select drag, or none for a drag of no cells.
std::optional<std::string> select_line(LetterBoard& board, std::vector<Key> cells) {
    // The selection is extended before any text is built, so new_word includes the drag. E.g. an
    // empty selection and cells lettered C, A, T give "Click the **C** tile and drag through A, T
    // to select **CAT**."
    if (cells.empty()) return std::nullopt;
    const std::string old_word = board.word(board.selection);
    const bool was_empty = board.selection.empty();
    // Captured before the insert so the Ctrl+click line names the tile the drag continues from.
    const Key last_selected = was_empty ? 0 : board.selection.back();
    board.selection.insert(board.selection.end(), cells.begin(), cells.end());
    const std::string new_word = board.word(board.selection);
    if (was_empty) {
        if (cells.size() == 1) {
            return fmt::format("Click the **{}** tile to select it.", board.letter(cells[0]));
        }
        return fmt::format(
            "Click the **{}** tile and drag through {} to select **{}**.", board.letter(cells[0]),
            board.letter_list(std::vector<Key>(cells.begin() + 1, cells.end())), new_word);
    }
    return fmt::format(
        "Ctrl+click the **{}** tile (last selected) and drag through {} — extending {} to **{}**.",
        board.letter(last_selected), board.letter_list(cells), old_word, new_word);
}

// Each branch returns the step line and also updates board.selection the way the game would, so
// later actions are narrated against the selection earlier ones left. Actions without their own
// branch give no line.
std::optional<std::string> narrate(LetterBoard& board, const DemoAction& action) {
    return std::visit(
        Overloaded{
            [&](const demo::SelectPath& a) { return select_line(board, keys_of(a.positions)); },
            [&](const demo::SelectCells& a) { return select_line(board, keys_of(a.cells)); },
            [&](const demo::PrependPath& a) -> std::optional<std::string> {
                const std::vector<Key> cells = keys_of(a.positions);
                if (cells.empty()) return std::nullopt;
                const std::string old_word = board.word(board.selection);
                const std::string first =
                    board.selection.empty() ? std::string() : board.letter(board.selection.front());
                // The drag runs outward from the first tile, so its cells go in reversed: a
                // selection spelling AT with a drag through H then C becomes CHAT.
                board.selection.insert(board.selection.begin(), cells.rbegin(), cells.rend());
                return fmt::format(
                    "Ctrl+click the **{}** tile (first selected) and drag through {} — "
                    "prepending {} to **{}**.",
                    first, board.letter_list(cells), old_word, board.word(board.selection));
            },
            [&](const demo::TrimEnd&) -> std::optional<std::string> {
                // Trimming an empty selection gives no line and changes nothing; the same holds
                // for TrimStart below.
                if (board.selection.empty()) return std::nullopt;
                const std::string old_word = board.word(board.selection);
                const Key removed = board.selection.back();
                board.selection.pop_back();
                return fmt::format("Shift+click the last tile (**{}**) to trim — {} → **{}**.",
                                   board.letter(removed), old_word, board.word(board.selection));
            },
            [&](const demo::TrimStart&) -> std::optional<std::string> {
                if (board.selection.empty()) return std::nullopt;
                const std::string old_word = board.word(board.selection);
                const Key removed = board.selection.front();
                board.selection.erase(board.selection.begin());
                return fmt::format("Shift+click the first tile (**{}**) to trim — {} → **{}**.",
                                   board.letter(removed), old_word, board.word(board.selection));
            },
            [&](const demo::ClearSelection&) -> std::optional<std::string> {
                board.selection.clear();
                return "Clear the selection.";
            },
            [&](const demo::WordAction& a) -> std::optional<std::string> {
                // Randomize moves no tiles, so the line states only its cost of 3 per selected
                // tile: four selected tiles give "12C".
                if (a.kind == WordActionKind::Randomize) {
                    return fmt::format("Randomize — new letters for {}C.",
                                       3 * board.selection.size());
                }
                const std::string old_word = board.word(board.selection);
                permute(board.selection, a.kind);
                return fmt::format("{} — {} becomes **{}**.", action_label(a.kind), old_word,
                                   board.word(board.selection));
            },
            [&](const demo::PlayWord&) -> std::optional<std::string> {
                // The line is built before the selection is cleared, because playing the word
                // empties it.
                std::string line = fmt::format("Play **{}**!", board.word(board.selection));
                board.selection.clear();
                return line;
            },
            [](const auto&) -> std::optional<std::string> { return std::nullopt; },
        },
        action);
}

std::string title_of(const std::map<std::string, PedagogyScript, std::less<>>& scripts,
                     const std::string& id) {
    const auto it = scripts.find(id);
    // An id with no script shows its own id as the link text.
    return it == scripts.end() ? id : it->second.title;
}

bool any_capture(const PedagogyScript& script) {
    return std::any_of(script.beats.begin(), script.beats.end(),
                       [](const PedagogyBeat& b) { return b.capture; });
}

// ---- Frames of a beat ----

// Cells per drag of a captured beat, up to a word play (which skips the rest).
std::vector<std::size_t> drag_sizes(const PedagogyBeat& beat) {
    std::vector<std::size_t> sizes;
    for (const auto& timed : beat.actions) {
        if (std::holds_alternative<demo::PlayWord>(timed.action)) break;
        std::visit(Overloaded{
                       [&](const demo::SelectPath& a) { sizes.push_back(a.positions.size()); },
                       [&](const demo::PrependPath& a) { sizes.push_back(a.positions.size()); },
                       [&](const demo::SelectCells& a) { sizes.push_back(a.cells.size()); },
                       [](const auto&) {},
                   },
                   timed.action);
    }
    // Empty drags are dropped, since select_line gives them no line.
    std::erase(sizes, std::size_t{0});
    return sizes;
}

std::string read_text_file(const fs::path& path, std::error_code& ec) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ec = std::make_error_code(std::errc::io_error);
        // io_error is the default; errno, when nonzero after the failed open, gives a more
        // specific reason.
        if (errno != 0) ec = std::error_code(errno, std::generic_category());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) ec = std::make_error_code(std::errc::io_error);
    return text.str();
}

// Writes the lesson's animation when its frames are newer or it is missing; false when it was
// due and could not be written.
bool refresh_tutorial_gif(const fs::path& folder, std::span<const pedagogy::ManifestFrame> frames) {
    const fs::path path = folder / TUTORIAL_GIF_NAME;
    const auto state = tutorial_gif_state(folder, frames);
    if (!state) {
        zelkor::log::warn("Failed to write {}: {}", path.string(), state.error());
        return false;
    }
    // Any state other than Due means the animation is current, so nothing is written.
    if (*state != GifState::Due) return true;
    const auto written = write_tutorial_gif(folder, frames);
    if (!written) {
        zelkor::log::warn("Failed to write {}: {}", path.string(), written.error());
        return false;
    }
    zelkor::log::info("Tutorial animation written: {} ({} frames, {} bytes)", path.string(),
                      written->frames, written->bytes);
    return true;
}

}  // namespace

// ---- Pages ----

std::vector<std::string> generate_beat_narrations(const PedagogyScript& script) {
    // One LetterBoard runs across all beats, so each beat's selection starts where the previous
    // beat left it.
    LetterBoard board(script);
    std::vector<std::string> lines;
    for (const auto& beat : script.beats) {
        std::optional<std::string> line;
        for (const auto& timed : beat.actions) {
            // Only the beat's last narrated action gives its line; with none, the beat's own
            // narration text is used.
            if (auto l = narrate(board, timed.action)) line = std::move(l);
        }
        std::string text = line ? std::move(*line) : beat.narration;
        // Empty lines, and a line equal to the one just before it, are left out of the numbered
        // list.
        if (text.empty() || (!lines.empty() && lines.back() == text)) continue;
        lines.push_back(std::move(text));
    }
    return lines;
}

std::string build_tutorial_markdown(const PedagogyScript& script) {
    const auto scripts = scripts_by_id();
    std::string out = fmt::format("# {}\n\n", script.title);
    if (script.prerequisite) {
        // Links are relative to the page at root/ID/tutorial.md, so each one points at a sibling
        // lesson's page.
        out += fmt::format("> **Prerequisite:** [{}](../{}/tutorial.md)\n\n",
                           title_of(scripts, *script.prerequisite), *script.prerequisite);
    }
    if (script.variations) {
        std::vector<std::string> links;
        for (const auto& id : *script.variations) {
            links.push_back(fmt::format("[{}](../{}/tutorial.md)", title_of(scripts, id), id));
        }
        out += fmt::format("> **Variations:** {}\n\n", fmt::join(links, " | "));
    }
    if (script.next) {
        out += fmt::format("> **Next:** [{}](../{}/tutorial.md)\n\n",
                           title_of(scripts, *script.next), *script.next);
    }
    out += "---\n\n";
    const auto lines = generate_beat_narrations(script);
    for (std::size_t i = 0; i < lines.size(); ++i) out += fmt::format("{}. {}\n", i + 1, lines[i]);
    if (!lines.empty()) out += "\n";
    // The animation is linked only when some beat is captured, the same test
    // regenerate_all_markdown uses to decide whether a lesson has recordings.
    if (any_capture(script)) out += fmt::format("![{}](tutorial.gif)\n\n", script.title);
    if (script.markdown) out += *script.markdown + "\n\n";
    return out;
}

std::string build_pedagogy_index() {
    const auto scripts = all_scripts();
    std::map<std::string, const PedagogyScript*, std::less<>> by_id;
    std::map<std::string, std::vector<std::string>, std::less<>> children;
    for (const auto& s : scripts) {
        // On a duplicate id, emplace keeps the first script. by_id holds pointers into scripts,
        // which lives until the function returns.
        by_id.emplace(s.id, &s);
        // Children keep the order they have in all_scripts.
        if (s.prerequisite) children[*s.prerequisite].push_back(s.id);
    }
    std::string out = "# Lexorb Pedagogy Tutorials\n\n";
    // Each lesson has at most one prerequisite, so the walk is a forest; the depth bound only
    // guards against a cycle in the links.
    const auto write_entry = [&](auto& self, const std::string& id, std::size_t depth) -> void {
        const auto it = by_id.find(id);
        if (it == by_id.end() || depth > scripts.size()) return;
        // Two spaces of indent per level nest the list, so a grandchild's line starts with four
        // spaces.
        out += fmt::format("{}- [{}]({}/tutorial.md)\n", std::string(2 * depth, ' '),
                           it->second->title, id);
        if (const auto c = children.find(id); c != children.end()) {
            for (const auto& child : c->second) self(self, child, depth + 1);
        }
    };
    for (const auto& s : scripts) {
        // Only lessons with no prerequisite start a tree; every other lesson is reached through
        // its prerequisite's children.
        if (!s.prerequisite) write_entry(write_entry, s.id, 0);
    }
    return out;
}

std::error_code write_pedagogy_index(const fs::path& root) {
    const fs::path path = root / "index.md";
    // The error is both logged and returned, so the caller can fold it into its report.
    const std::error_code ec = replace_file_atomically(path, build_pedagogy_index());
    if (ec) {
        zelkor::log::error("Failed to write pedagogy index: {}", ec.message());
    } else {
        zelkor::log::info("Pedagogy index written: {}", path.string());
    }
    return ec;
}

// ---- Input events ----

std::vector<BeatInput> beat_inputs(const PedagogyScript& script) {
    using pedagogy::InputModifier;
    using pedagogy::MouseState;
    // Every mouse state is a left-button press; only the modifier differs between actions.
    const auto down = [](std::optional<InputModifier> modifier) {
        return MouseState{pedagogy::MouseButton::Left, pedagogy::MouseButtonState::Down, modifier};
    };
    std::vector<Key> selection;
    if (script.initial_selection) selection = keys_of(*script.initial_selection);
    std::vector<BeatInput> inputs;
    for (const auto& beat : script.beats) {
        // There is one BeatInput per beat, captured or not, so inputs[b] lines up with
        // script.beats[b]. Within a beat, a later action's input overwrites an earlier one's.
        BeatInput input;
        const auto select = [&](std::vector<Key> cells) {
            // Ctrl appears only when a selection already exists, matching select_line's choice
            // between Click and Ctrl+click.
            input.mouse =
                down(selection.empty() ? std::nullopt : std::optional(InputModifier::Ctrl));
            selection.insert(selection.end(), cells.begin(), cells.end());
        };
        for (const auto& timed : beat.actions) {
            std::visit(Overloaded{
                           [&](const demo::SelectPath& a) { select(keys_of(a.positions)); },
                           [&](const demo::SelectCells& a) { select(keys_of(a.cells)); },
                           [&](const demo::PrependPath& a) {
                               input.mouse = down(InputModifier::Ctrl);
                               const auto cells = keys_of(a.positions);
                               selection.insert(selection.begin(), cells.rbegin(), cells.rend());
                           },
                           [&](const demo::TrimEnd&) {
                               input.mouse = down(InputModifier::Shift);
                               if (!selection.empty()) selection.pop_back();
                           },
                           [&](const demo::TrimStart&) {
                               input.mouse = down(InputModifier::Shift);
                               if (!selection.empty()) selection.erase(selection.begin());
                           },
                           [&](const demo::ClearSelection&) { selection.clear(); },
                           [&](const demo::PlayWord&) { selection.clear(); },
                           [&](const demo::WordAction& a) {
                               // The frame shows the key a new game gives the action.
                               const TileActionEntry& entry = tile_action(a.kind);
                               if (!entry.default_key) return;
                               const char key = static_cast<char>(
                                   std::tolower(key_caption_char(*entry.default_key)));
                               input.keyboard_event =
                                   pedagogy::KeyboardEvent::make(std::string(1, key), entry.label);
                               permute(selection, a.kind);
                           },
                           [](const auto&) {},
                       },
                       timed.action);
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

void enrich_manifest_input_events(const PedagogyScript& script, pedagogy::Manifest& manifest) {
    const auto inputs = beat_inputs(script);
    auto& frames = manifest.frames;
    std::size_t cursor = 0;
    // take hands the beat's inputs to the next frame and advances. Once the frames run out it does
    // nothing, so a short manifest is filled as far as it goes.
    const auto take = [&](std::size_t beat) {
        if (cursor >= frames.size()) return;
        frames[cursor].mouse = inputs[beat].mouse;
        frames[cursor].keyboard_event = inputs[beat].keyboard_event;
        ++cursor;
    };
    // E.g. take a captured beat with drags of 3 and 2 cells over frames narrated "a", "", "", "b",
    // "", "c". The first drag takes frames 0 to 2, the second takes 3 and 4, and frame 5 closes
    // the beat.
    for (std::size_t b = 0; b < script.beats.size() && cursor < frames.size(); ++b) {
        const auto& beat = script.beats[b];
        // Uncaptured beats recorded no frames, so they consume none.
        if (!beat.capture) continue;
        // A drag's cells can be fewer on the board than in the script (unresolved cells are
        // dropped), so a drag owns its narrated first frame and the unnarrated ones after it.
        for (std::size_t drag = 0; drag < drag_sizes(beat).size(); ++drag) {
            take(b);
            while (cursor < frames.size() && frames[cursor].narration.empty()) take(b);
        }
        take(b);  // the beat's closing frame
    }
}

// ---- Offline pass ----

RegenerationReport regenerate_all_markdown(const fs::path& root) {
    RegenerationReport report;
    for (const auto& script : all_scripts()) {
        const fs::path folder = root / script.id;
        // Lessons with no captured beat have no recordings, so only their folder is made before
        // the page is written.
        if (!any_capture(script)) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) {
                zelkor::log::warn("Failed to create dir {}: {}", folder.string(), ec.message());
                report.all_written = false;
                continue;
            }
        } else {
            const fs::path manifest_path = folder / "manifest.json";
            std::error_code ec;
            // A captured lesson not yet recorded is skipped entirely: it gets no page, no count,
            // and all_written is unaffected. Read and parse failures are skipped the same way.
            if (!fs::exists(manifest_path, ec)) continue;
            const std::string text = read_text_file(manifest_path, ec);
            if (ec) {
                zelkor::log::warn("Skipping {}: {}", script.id, ec.message());
                continue;
            }
            auto manifest = pedagogy::parse_manifest(text);
            if (!manifest) {
                zelkor::log::warn("Skipping {} (bad JSON): {}", script.id, manifest.error());
                continue;
            }
            enrich_manifest_input_events(script, *manifest);
            if (const auto wec =
                    replace_file_atomically(manifest_path, pedagogy::to_json(*manifest))) {
                zelkor::log::warn("Failed to write enriched manifest for {}: {}", script.id,
                                  wec.message());
                report.all_written = false;
            }
            // The animation is refreshed from the enriched frames.
            if (!refresh_tutorial_gif(folder, manifest->frames)) report.all_written = false;
        }
        const fs::path page = folder / "tutorial.md";
        if (const auto ec = replace_file_atomically(page, build_tutorial_markdown(script))) {
            zelkor::log::warn("Failed to write {}: {}", page.string(), ec.message());
            report.all_written = false;
        } else {
            // regenerated counts pages written, not manifests or animations.
            ++report.regenerated;
        }
    }
    // A failed index write also marks the report incomplete.
    if (write_pedagogy_index(root)) report.all_written = false;
    zelkor::log::info("Regenerated Markdown for {} tutorials in {}", report.regenerated,
                      root.string());
    return report;
}

}  // namespace tessaglobe::app
