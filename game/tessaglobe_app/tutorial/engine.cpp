/*
 * Runs the tutorial engine's step logic, the gate that buttons consult, the sidebar's starting
 * state and the completed-tutorials file. A button asks pass_tutorial_gate, which only reads the
 * shared engine. After a successful action it calls report_player_action, which advances the phase
 * through player_acted. Progress is stored as one tutorial name per line under a header; load_from
 * never fails, and save_to writes the set back.
 */
#include "game/tessaglobe_app/tutorial/engine.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/tessaglobe_app/rules/atomic_file.h"
#include "game/tessaglobe_words/utf8.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;

// Indexed by the TutorialId value, so the order must match the enum's. These spellings are what
// the progress file stores, so renaming one loses saved progress for that tutorial.
constexpr std::array<std::string_view, 9> TUTORIAL_ID_NAMES = {
    "GettingStarted", "BasicSelection", "PlayingAWord", "Actions",           "CameraControls",
    "ScoringBasics",  "LockDownRules",  "TokenSystem",  "AdvancedSelection",
};

// An empty or all-blank view trims to an empty view, which matches no tutorial name.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

// ---- Engine ----

bool TutorialEngine::player_acted(PlayerActionCode code, Instant now) {
    // Only a WaitingForAction phase accepts an action; any other phase, or a different code,
    // returns false and changes nothing.
    const auto* waiting = std::get_if<tutorial_phase::WaitingForAction>(&phase);
    if (waiting == nullptr || waiting->expected != code) return false;
    zelkor::base::check(definition.has_value() && step_index < definition->steps.size(),
                        "a tutorial waiting for the player has a definition and a current step");
    const auto& actions = definition->steps[step_index].actions;
    // E.g. waiting at index 1 of three actions schedules index 2, while waiting at index 2, the
    // last, completes the step instead.
    const std::size_t next = waiting->action_index + 1;
    if (next < actions.size()) {
        // The delay is read as float seconds and converted to the clock's own duration, so 0.5
        // makes the next action due 500 ms after now.
        const auto delay = std::chrono::duration<float>(actions[next].delay);
        phase = tutorial_phase::PlayingDemo{
            next, now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay)};
    } else {
        phase = tutorial_phase::StepComplete{};
    }
    return true;
}

GateDecision pass_tutorial_gate(const SharedTutorialEngine& engine, PlayerActionCode code) {
    const auto e = engine.borrow();
    if (!e->definition) return GateDecision::Run;
    const auto* waiting = std::get_if<tutorial_phase::WaitingForAction>(&e->phase);
    if (waiting == nullptr || waiting->expected != code) return GateDecision::Refuse;
    return GateDecision::Run;
}

void report_player_action(const SharedTutorialEngine& engine, PlayerActionCode code, Instant now) {
    // The result of player_acted is not needed here: an action that does not match simply leaves
    // the engine as it was.
    auto e = engine.borrow_mut();
    if (!e->definition) return;
    e->player_acted(code, now);
}

// ---- Sidebar ----

TutorialSidebarController TutorialSidebarController::make(
    std::shared_ptr<SharedTutorialEngine> engine) {
    using zelkor::reactive::create_signal;
    // Width and visibility are made once and passed both to the controller's own fields and to its
    // animator; the panel starts hidden at width 0.
    auto width = create_signal(0.0f);
    auto visible = create_signal(false);
    return TutorialSidebarController{
        std::move(engine),
        width,
        visible,
        create_signal(std::string()),
        create_signal(std::string()),
        create_signal(std::string()),
        create_signal(false),
        create_signal(false),
        create_signal(std::string("Next")),
        std::make_shared<zelkor::base::SharedCell<std::optional<TutorialEvent>>>(),
        CollapsiblePanelAnimator{width, visible},
    };
}

// ---- Progress file ----

std::string_view tutorial_id_name(TutorialId id) {
    // Precondition: id is one of the nine enumerators, since its value indexes the array without a
    // bounds check.
    return TUTORIAL_ID_NAMES[static_cast<std::size_t>(id)];
}

std::optional<TutorialId> parse_tutorial_id(std::string_view text) {
    const std::string_view name = trim(text);
    for (std::size_t i = 0; i < TUTORIAL_ID_NAMES.size(); ++i) {
        if (TUTORIAL_ID_NAMES[i] == name) return static_cast<TutorialId>(i);
    }
    return std::nullopt;
}

fs::path TutorialProgress::file_path() {
    const char* home = std::getenv("HOME");
    std::string folder = ".";
    if (home != nullptr && !words::utf8::first_invalid(home)) folder = home;
    return fs::path(folder) / ".lexorb" / "tutorial_progress.txt";
}

TutorialProgress TutorialProgress::load() {
    return load_from(file_path());
}

TutorialProgress TutorialProgress::load_from(const fs::path& path) {
    TutorialProgress progress;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // Checked before ec: a missing file is the normal first run and returns empty progress with no
    // warning.
    if (status.type() == fs::file_type::not_found) return progress;
    const auto report = [&](std::string_view why) {
        zelkor::log::warn("Ignoring tutorial progress file {}: {}", path.string(), why);
        return TutorialProgress{};
    };
    if (ec) return report(ec.message());
    if (!fs::is_regular_file(status)) return report("not a regular file");
    const auto too_large = [&] {
        return report(fmt::format("larger than {} bytes", MAX_PROGRESS_FILE_BYTES));
    };
    // A failing size query is tolerated, because the bounded read below still enforces the limit.
    if (const auto size = fs::file_size(path, ec); !ec && size > MAX_PROGRESS_FILE_BYTES) {
        return too_large();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return report(std::error_code(errno, std::generic_category()).message());
    // The file may grow between the size check and the read: no more than the limit and one
    // byte is read either way.
    std::string text(MAX_PROGRESS_FILE_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return report("read error");
    // gcount is the number of bytes actually read. Reaching end of file sets failbit, not badbit,
    // so a short file is the normal case.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // The extra byte is what tells an over-limit file apart from one exactly at the limit.
    if (text.size() > MAX_PROGRESS_FILE_BYTES) return too_large();
    // A NUL byte also counts as not text.
    if (words::utf8::first_invalid(text) || text.find('\0') != std::string::npos) {
        return report("not UTF-8 text");
    }
    std::string_view rest = text;
    bool first_line = true;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Only a header of the same family but another version is refused. An exact header falls
        // through and, since it names no tutorial, is skipped like any unknown line.
        if (first_line && line.starts_with("# lexorb tutorial progress") &&
            line != PROGRESS_FILE_HEADER) {
            return report("written by another version");
        }
        first_line = false;
        if (auto id = parse_tutorial_id(line)) progress.completed.insert(*id);
    }
    return progress;
}

std::error_code TutorialProgress::save_to(const fs::path& path) const {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) return ec;
    std::string text(PROGRESS_FILE_HEADER);
    text += '\n';
    // std::set iterates in enum order, so names come out sorted by TutorialId and each at most
    // once.
    for (TutorialId id : completed) {
        text += tutorial_id_name(id);
        text += '\n';
    }
    return replace_file_atomically(path, text);
}

}  // namespace tessaglobe::app
