#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <csignal>

// A limit on the size of the files this process writes, for as long as the object lives. The
// signal a write past the limit raises is ignored meanwhile, so the write fails with "File too
// large" the way a full disk fails one: a write failure that needs no permissions, and so
// happens for root too.
namespace tessaglobe::app::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace tessaglobe::app::testing
