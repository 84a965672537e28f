#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessaglobe::app {

// Writes `text` to a fresh hidden file ".{stem}.{pid}-{n}.tmp" in `folder` (which must
// exist), flushed to disk, and answers its path. Nothing is left behind on failure.
std::expected<std::filesystem::path, std::error_code> write_temporary_file(
    const std::filesystem::path& folder, std::string_view stem, std::string_view text);

// Writes `text` to a temporary file beside `path` as above and renames it over
// `path`, so a reader sees the old file or the whole new one and a crash mid-write never
// leaves a truncated file behind. The folder must exist. Answers the error, if any; the
// temporary file is removed on failure.
std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace tessaglobe::app
