#include "game/tessaglobe_app/tutorial/lesson_folder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::string recording_prefix(std::string_view id) {
    return fmt::format(".{}.recording-", id);
}

// Where the fallback swap parks the earlier lesson for a moment.
std::string replaced_prefix(std::string_view id) {
    return fmt::format(".{}.replaced-", id);
}

// Entries of `folder` whose names begin with `prefix`; none when it cannot be read. The
// screenshot writer's temporaries begin with ".shot-".
std::vector<fs::path> entries_starting_with(const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) found.push_back(it->path());
    }
    return found;
}

}  // namespace

void clear_interrupted_recording(const fs::path& root, std::string_view id) {
    std::error_code ec;
    const fs::path lesson = root / std::string(id);
    // A swap killed between its two renames left the earlier lesson aside: it goes back first,
    // before the leftovers below are cleared.
    const bool lesson_present = fs::exists(fs::symlink_status(lesson, ec));
    const auto replaced = entries_starting_with(root, replaced_prefix(id));
    if (!lesson_present && !replaced.empty()) fs::rename(replaced.front(), lesson, ec);
    for (const auto& leftover : entries_starting_with(root, replaced_prefix(id))) {
        fs::remove_all(leftover, ec);
    }
    for (const auto& leftover : entries_starting_with(root, recording_prefix(id))) {
        fs::remove_all(leftover, ec);
    }
    if (!fs::is_directory(fs::symlink_status(lesson, ec))) return;
    for (const auto& leftover : entries_starting_with(lesson, ".shot-")) fs::remove(leftover, ec);
}

std::expected<fs::path, std::error_code> begin_lesson_recording(const fs::path& root,
                                                                std::string_view id) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return std::unexpected(ec);
    clear_interrupted_recording(root, id);
    const auto status = fs::symlink_status(root / std::string(id), ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        return std::unexpected(std::make_error_code(std::errc::not_a_directory));
    }

    std::string pattern = (root / (recording_prefix(id) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(last_error());
    // mkdtemp makes the folder private to its owner, and it becomes the lesson's folder: give
    // it the permissions of any folder the program makes, so that the lesson can be read
    // wherever the other lessons can.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(pattern.c_str(), 0777 & ~mask) != 0) {
        const std::error_code error = last_error();
        fs::remove(pattern, ec);
        return std::unexpected(error);
    }
    return fs::path(pattern);
}

std::error_code commit_lesson_recording(const fs::path& recording, const fs::path& lesson_folder) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(lesson_folder, ec))) {
        fs::rename(recording, lesson_folder, ec);
        return ec;
    }
    // One atomic exchange: a reader (or a kill) sees the earlier lesson or the new one.
    if (::renameat2(AT_FDCWD, recording.c_str(), AT_FDCWD, lesson_folder.c_str(),
                    RENAME_EXCHANGE) == 0) {
        fs::remove_all(recording, ec);
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return last_error();
    // File systems without the exchange: the earlier lesson is parked under a name the next
    // run recognises and puts back, should the process die before the second rename.
    const std::string id = lesson_folder.filename().string();
    std::string parked = (lesson_folder.parent_path() / (replaced_prefix(id) + "XXXXXX")).string();
    if (::mkdtemp(parked.data()) == nullptr) return last_error();
    fs::remove(parked, ec);
    fs::rename(lesson_folder, parked, ec);
    if (ec) return ec;
    fs::rename(recording, lesson_folder, ec);
    if (ec) {
        std::error_code ignored;
        fs::rename(parked, lesson_folder, ignored);
        return ec;
    }
    fs::remove_all(parked, ec);
    return {};
}

void discard_lesson_recording(const fs::path& recording) {
    std::error_code ignored;
    fs::remove_all(recording, ignored);
}

}  // namespace tessaglobe::app
