/*
 * Reads the game's own flags from the raw arguments by exact whole-argument matches and turns them
 * into a run mode: regenerating markdown, recording a queue of tutorial lessons, or ordinary play.
 * It also reports a capture that clashes with a command-line screenshot and any leftover arguments
 * the game does not know. It supplies the tutorial output root, the screenshot folder text and the
 * game's part of the help.
 */
#include "game/tessaglobe_app/content/run_modes.h"

#include <fmt/core.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "game/tessaglobe_app/rules/version.h"
#include "game/tessaglobe_app/tutorial/scripts.h"
#include "zelkor/zelkor_base/debug_format.h"

namespace tessaglobe::app {

// The flag counts at any position in the list.
bool wants_markdown_mode(std::span<const std::string> args) {
    return std::ranges::find(args, REGENERATE_MARKDOWN_FLAG) != args.end();
}

// The two capture flags are read independently, so both can be set. Only the first "--capture" is
// looked at, and when it is the last argument no id is recorded.
CaptureRequest read_capture_request(std::span<const std::string> args) {
    CaptureRequest request;
    request.capture_all = std::ranges::find(args, CAPTURE_ALL_FLAG) != args.end();
    const auto flag = std::ranges::find(args, CAPTURE_FLAG);
    if (flag != args.end() && flag + 1 != args.end()) request.capture_id = *(flag + 1);
    return request;
}

// When both capture forms are given, the message names "--capture-all".
std::optional<std::string> conflicting_modes(const CaptureRequest& request, bool screenshot) {
    if (!screenshot || (!request.capture_all && !request.capture_id)) return std::nullopt;
    return fmt::format(
        "--screenshot cannot be combined with {}: a capture records its own frames and ends "
        "the program when its lessons are done",
        request.capture_all ? CAPTURE_ALL_FLAG : CAPTURE_FLAG);
}

// Play mode, with neither flag, gives an empty queue and no error. With "--capture-all" every
// script id is queued in all_scripts order; otherwise only the ids equal to the requested one are.
std::expected<std::vector<std::string>, std::string> capture_queue_for(
    const CaptureRequest& request) {
    std::vector<std::string> queue;
    if (!request.capture_all && !request.capture_id) return queue;
    const auto scripts = all_scripts();
    for (const auto& script : scripts) {
        if (request.capture_all || script.id == *request.capture_id) queue.push_back(script.id);
    }
    // An empty queue here means the requested id matched no script. The error quotes each valid id
    // with debug formatting and joins them with ", ".
    if (queue.empty()) {
        std::vector<std::string> quoted;
        for (const auto& script : scripts) quoted.push_back(zelkor::base::debug(script.id));
        return std::unexpected(fmt::format("Unknown tutorial ID '{}'. Valid IDs: [{}]",
                                           *request.capture_id, fmt::join(quoted, ", ")));
    }
    return queue;
}

// Skips the argument after each "--capture"; when "--capture" is the last argument, the extra step
// simply ends the loop.
std::vector<std::string> unknown_arguments(std::span<const std::string> trailing) {
    std::vector<std::string> unknown;
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        const auto& arg = trailing[i];
        if (arg == REGENERATE_MARKDOWN_FLAG || arg == CAPTURE_ALL_FLAG) continue;
        if (arg == CAPTURE_FLAG) {
            ++i;  // its lesson id
            continue;
        }
        unknown.push_back(arg);
    }
    return unknown;
}

// A variable that is set but empty counts as unset. The default "tutorials" is relative, so it
// resolves against the working folder.
std::filesystem::path tutorial_output_root() {
    const char* dir = std::getenv(TUTORIAL_DIR_VARIABLE);
    if (dir != nullptr && *dir != '\0') return std::filesystem::path(dir);
    return std::filesystem::path("tutorials");
}

// Text for display only: "$HOME" stays literal and is not expanded here.
std::string_view screenshot_folder_text() {
    return "$HOME/Documents/Lexorb/screenshots";
}

// Each flag is left-aligned in 28 columns, so after the two-space indent its description starts at
// column 30, where the continuation lines start too. The capture flag is formatted as "--capture
// <ID>" before it is padded.
std::string game_help_text() {
    return fmt::format(
        "{} {}, a 3D word game.\n"
        "\n"
        "Game options (may be mixed with the framework options below):\n"
        "  {:<28}write every tutorial page and index.md from the stored\n"
        "                              manifests and exit (no window, no GPU); status 1 if\n"
        "                              a file could not be written\n"
        "  {:<28}record all twenty tutorial lessons, then exit\n"
        "  {:<28}record one tutorial lesson, then exit (status 1 for an unknown id)\n"
        "\n"
        "--screenshot PATH saves one frame and exits; it cannot be combined with a capture.\n"
        "With --screenshot-delay SECONDS above 0 the frame is taken that much later; 0, a\n"
        "negative delay or nan takes it at once.\n"
        "Quitting (Ctrl+Q, closing the window, SIGINT, SIGTERM, SIGHUP) or starting a new game\n"
        "first saves the log of a game with plays or actions that Done has not saved.\n"
        "\n"
        "Exit status:\n"
        "  0        finished\n"
        "  1        a lesson, file or screenshot failed, or the window was closed before a\n"
        "           capture or screenshot finished\n"
        "  2        the command line was refused\n"
        "  128 + n  a capture or screenshot cut short by signal n: 129 SIGHUP, 130 SIGINT,\n"
        "           143 SIGTERM (what was left undone is logged)\n"
        "\n"
        "Where the game writes:\n"
        "  tutorial captures   one folder per lesson and index.md under ./tutorials, or under\n"
        "                      the folder named by {}\n"
        "  screenshots         {}\n"
        "  game logs           $HOME/Documents/Lexorb\n"
        "  tutorial progress   $HOME/.lexorb/tutorial_progress.txt (read)\n"
        "\n",
        GAME_NAME, GAME_VERSION, REGENERATE_MARKDOWN_FLAG, CAPTURE_ALL_FLAG,
        fmt::format("{} <ID>", CAPTURE_FLAG), TUTORIAL_DIR_VARIABLE, screenshot_folder_text());
}

}  // namespace tessaglobe::app
