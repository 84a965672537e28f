/*
 * Reads the game's own command-line options and turns them into run modes: regenerating the
 * tutorial markdown, or recording tutorial lessons, either all of them or one by its id. A capture
 * request read from the arguments becomes a queue of lesson ids checked against all_scripts.
 * unknown_arguments lists whatever the game does not claim. Also supplies the tutorial output
 * folder, from an environment variable or a relative default, and the help text that names these
 * flags and folders.
 */
#include "game/tessaglobe_app/run_modes.h"

#include <fmt/core.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "game/tessaglobe_app/pedagogy_scripts.h"
#include "zelkor/zelkor_base/debug_format.h"

namespace tessaglobe::app {

// The flag counts wherever it appears among the arguments.
bool wants_markdown_mode(std::span<const std::string> args) {
    return std::ranges::find(args, REGENERATE_MARKDOWN_FLAG) != args.end();
}

CaptureRequest read_capture_request(std::span<const std::string> args) {
    CaptureRequest request;
    request.capture_all = std::ranges::find(args, CAPTURE_ALL_FLAG) != args.end();
    const auto flag = std::ranges::find(args, CAPTURE_FLAG);
    // The id is the argument right after the first capture flag. When that flag comes last, no id
    // is set.
    if (flag != args.end() && flag + 1 != args.end()) request.capture_id = *(flag + 1);
    return request;
}

std::expected<std::vector<std::string>, std::string> capture_queue_for(
    const CaptureRequest& request) {
    std::vector<std::string> queue;
    // No capture asked for is not an error: it answers an empty queue.
    if (!request.capture_all && !request.capture_id) return queue;
    const auto scripts = all_scripts();
    // The queue follows the order of all_scripts, not the order of the arguments.
    for (const auto& script : scripts) {
        if (request.capture_all || script.id == *request.capture_id) queue.push_back(script.id);
    }
    // An empty queue for a named id means the id matched no script. The message quotes every valid
    // id through debug so that each one reads distinctly.
    if (queue.empty()) {
        std::vector<std::string> quoted;
        for (const auto& script : scripts) quoted.push_back(zelkor::base::debug(script.id));
        return std::unexpected(fmt::format("Unknown tutorial ID '{}'. Valid IDs: [{}]",
                                           *request.capture_id, fmt::join(quoted, ", ")));
    }
    return queue;
}

std::vector<std::string> unknown_arguments(std::span<const std::string> trailing) {
    std::vector<std::string> unknown;
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        const auto& arg = trailing[i];
        if (arg == REGENERATE_MARKDOWN_FLAG || arg == CAPTURE_ALL_FLAG) continue;
        if (arg == CAPTURE_FLAG) {
            // Skips the lesson id as well, so it is not reported as unknown. A capture flag in
            // last place simply ends the loop.
            ++i;  // its lesson id
            continue;
        }
        unknown.push_back(arg);
    }
    return unknown;
}

std::filesystem::path tutorial_output_root() {
    const char* dir = std::getenv(TUTORIAL_DIR_VARIABLE);
    // An empty value counts as unset. Otherwise the default "tutorials" is relative to the working
    // directory.
    if (dir != nullptr && *dir != '\0') return std::filesystem::path(dir);
    return std::filesystem::path("tutorials");
}

std::string_view screenshot_folder_text() {
    return "$HOME/Documents/Lexorb/screenshots";
}

std::string game_help_text() {
    // Each {:<28} pads a flag to 28 columns, so with the two leading spaces the descriptions start
    // in column 30, where the continuation lines are indented.
    return fmt::format(
        "Lexorb, a 3D word game.\n"
        "\n"
        "Game options (may be mixed with the framework options below):\n"
        "  {:<28}write every tutorial page and index.md from the stored\n"
        "                              manifests and exit (no window, no GPU); status 1 if\n"
        "                              a file could not be written\n"
        "  {:<28}record all twenty tutorial lessons, then exit\n"
        "  {:<28}record one tutorial lesson, then exit (status 1 for an unknown id)\n"
        "\n"
        "Where the game writes:\n"
        "  tutorial captures   one folder per lesson and index.md under ./tutorials, or under\n"
        "                      the folder named by {}\n"
        "  screenshots         {}\n"
        "  game logs           $HOME/Documents/Lexorb\n"
        "  tutorial progress   $HOME/.lexorb/tutorial_progress.txt (read)\n"
        "\n",
        REGENERATE_MARKDOWN_FLAG, CAPTURE_ALL_FLAG, fmt::format("{} <ID>", CAPTURE_FLAG),
        TUTORIAL_DIR_VARIABLE, screenshot_folder_text());
}

}  // namespace tessaglobe::app
