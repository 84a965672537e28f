#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

// Where a lesson is recorded. A recording goes into a fresh hidden folder beside the lesson's
// own (".ID.recording-XXXXXX" in the output root) and is swapped in whole once its frames,
// manifest, page and animation are written; a recording that fails or is killed part way is
// thrown away. So a lesson folder always holds either the complete earlier lesson or the
// complete new one, never a manifest naming frames of another recording.
namespace tessaglobe::app {

// Clears what an interrupted earlier run left of one lesson under `root`: its recording
// folders, and screenshot temporaries ".shot-XXXXXX" in the lesson folder; a lesson folder
// that a killed swap left aside is put back first. Problems are skipped: what cannot be
// removed now is tried again next time.
void clear_interrupted_recording(const std::filesystem::path& root, std::string_view id);

// Makes the output root if needed, clears the lesson's leftovers as above and makes a fresh
// recording folder. An error when the lesson's place is taken by something that is not a
// folder, or when the root cannot be written.
std::expected<std::filesystem::path, std::error_code> begin_lesson_recording(
    const std::filesystem::path& root, std::string_view id);

// Puts the finished recording in the place of `lesson_folder` in one step (the two folders'
// names are exchanged, then the earlier lesson is removed); the folder is simply renamed when
// there was no earlier lesson.
std::error_code commit_lesson_recording(const std::filesystem::path& recording,
                                        const std::filesystem::path& lesson_folder);

// Removes a recording that is not to be kept; the lesson folder is untouched.
void discard_lesson_recording(const std::filesystem::path& recording);

}  // namespace tessaglobe::app
