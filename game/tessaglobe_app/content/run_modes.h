#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the `lexorb` command line chooses what the program does. The game's own flags are read
// from the raw arguments, apart from the framework's command line, so the two may be mixed.
// Every comparison is of a whole argument, exactly, case included.
namespace tessaglobe::app {

inline constexpr std::string_view REGENERATE_MARKDOWN_FLAG = "--regenerate-markdown";
inline constexpr std::string_view CAPTURE_ALL_FLAG = "--capture-all";
inline constexpr std::string_view CAPTURE_FLAG = "--capture";
// Names another capture root than "tutorials" under the working folder.
inline constexpr const char* TUTORIAL_DIR_VARIABLE = "LEXORB_TUTORIAL_DIR";

// The framework's options that the game accepts, for scripts written for other framework
// programs, and does nothing with: it always starts in the dark theme and runs no SemOps or
// specimens from the command line. "--help" leaves them out.
inline constexpr std::array<std::string_view, 5> IGNORED_FRAMEWORK_OPTIONS = {
    "--theme", "--semop", "--sequence", "--specimen", "--dimensions"};

// `args` is the whole process argument list, program path first.
bool wants_markdown_mode(std::span<const std::string> args);

struct CaptureRequest {
    // The argument after the first "--capture"; none when "--capture" is last or absent.
    std::optional<std::string> capture_id;
    bool capture_all = false;
};

CaptureRequest read_capture_request(std::span<const std::string> args);

// A capture records its own frames and ends the program when its lessons are done, and a
// command-line screenshot ends it after one frame: the two cannot share a run. The command-line
// error for a request that asks for both, none otherwise.
std::optional<std::string> conflicting_modes(const CaptureRequest& request, bool screenshot);

// The lesson ids to record, in order: all of them for "--capture-all", the one named by
// "--capture" otherwise, none in play mode. The ids are the scripts' own, never the argument,
// so nothing downstream builds a path from raw command-line text. An id that no lesson has
// gives the error line that names it and lists every valid id.
std::expected<std::vector<std::string>, std::string> capture_queue_for(
    const CaptureRequest& request);

// Arguments that the framework passed through and the game does not know either: everything
// but the game's flags and the id after each "--capture".
std::vector<std::string> unknown_arguments(std::span<const std::string> trailing);

// The folder that holds one capture folder per lesson and "index.md".
std::filesystem::path tutorial_output_root();

// The folder the Screenshot button saves into: HOME/Documents/Lexorb/screenshots.
std::string_view screenshot_folder_text();

// The game's section of "--help": its flags and where it writes.
std::string game_help_text();

}  // namespace tessaglobe::app
