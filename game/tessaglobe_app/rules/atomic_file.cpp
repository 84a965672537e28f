/*
 * Writes text in full to a freshly created temporary name, flushes it to disk, and then renames it
 * over the target, all with POSIX calls.
 */
#include "game/tessaglobe_app/rules/atomic_file.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>

namespace tessaglobe::app {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::error_code write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take fewer bytes than asked; the loop drops what was written and tries again,
        // and a call interrupted by a signal is simply retried.
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> write_temporary_file(
    const std::filesystem::path& folder, std::string_view stem, std::string_view text) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto path = folder / fmt::format(".{}.{}-{}.tmp", stem, ::getpid(), attempt);
        // O_EXCL makes an existing name fail with EEXIST instead of being reused, so the next
        // number is tried, up to 100 names.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(last_error());
        }
        std::error_code ec = write_all(fd, text);
        if (!ec && ::fsync(fd) != 0) ec = last_error();
        // close runs even after a failed write or fsync, and only the first error is kept.
        if (::close(fd) != 0 && !ec) ec = last_error();
        if (ec) {
            ::unlink(path.c_str());
            return std::unexpected(ec);
        }
        return path;
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view text) {
    // A bare file name puts the temporary file in the current folder, beside the target, so the
    // rename stays within one folder.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const auto temporary = write_temporary_file(folder, path.filename().string(), text);
    if (!temporary) return temporary.error();
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        const std::error_code ec = last_error();
        ::unlink(temporary->c_str());
        return ec;
    }
    return {};
}

}  // namespace tessaglobe::app
