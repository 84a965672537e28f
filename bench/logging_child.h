#pragma once

// A program spawned by a start-up benchmark: its standard output (where the programs log) comes
// back on a pipe, its standard error goes to /dev/null. Header-only: the benchmarks are
// separate programs with no library of their own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lexorb::bench {

class LoggingChild {
public:
    // Spawns `path` with no arguments and the environment `envp`; none when the pipe or the
    // spawn fails.
    static std::optional<LoggingChild> spawn(const char* path, char* const* envp) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        char* const argv[] = {const_cast<char*>(path), nullptr};
        LoggingChild child;
        child.start_ = std::chrono::steady_clock::now();
        const bool spawned = posix_spawn(&child.pid_, path, &actions, nullptr, argv, envp) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        if (!spawned) {
            close(pipe_fds[0]);
            return std::nullopt;
        }
        child.output_ = pipe_fds[0];
        return child;
    }

    LoggingChild(LoggingChild&& other) noexcept
        : pid_(other.pid_), output_(other.output_), start_(other.start_) {
        other.pid_ = 0;
        other.output_ = -1;
    }
    LoggingChild& operator=(LoggingChild&&) = delete;
    ~LoggingChild() { stop(); }

    std::chrono::steady_clock::time_point start() const { return start_; }
    pid_t pid() const { return pid_; }

    enum class Output : std::uint8_t { Read, Silent, Ended };

    // Appends what the child writes next to `log`: Silent when it wrote nothing for `timeout`,
    // Ended once its output is closed.
    Output read_more(std::string& log, std::chrono::milliseconds timeout) {
        if (output_ < 0) return Output::Ended;
        pollfd readable{output_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(timeout.count())) <= 0) return Output::Silent;
        char buffer[4096];
        const ssize_t n = read(output_, buffer, sizeof(buffer));
        if (n <= 0) return Output::Ended;
        log.append(buffer, static_cast<std::size_t>(n));
        return Output::Read;
    }

    // Asks the child to quit and waits for it. Its output is drained meanwhile, so it never
    // blocks on a full pipe while it shuts down; one that stays silent for five seconds after
    // the request is ended for good.
    void stop() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        for (std::string discarded;; discarded.clear()) {
            const Output output = read_more(discarded, std::chrono::seconds(5));
            if (output == Output::Silent) kill(pid_, SIGKILL);
            if (output != Output::Read) break;
        }
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        close(output_);
        output_ = -1;
    }

private:
    LoggingChild() = default;

    pid_t pid_ = 0;
    int output_ = -1;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace lexorb::bench
