#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessaglobe::app {

// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a reader sees the old file or the whole new one and a crash mid-write never
// leaves a truncated file behind. The folder must exist. Answers the error, if any; the
// temporary file is removed on failure.
std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace tessaglobe::app
