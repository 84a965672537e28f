#include "zelkor/zelkor_base/invariant.h"


#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelkor::base {

void stop(std::string_view message, std::source_location where) {
    // Written straight to stderr as well: the log level may hide errors, and the message is
    // the only trace a crash leaves.
    std::string text(message);
    std::fprintf(stderr, "%s\n  at %s:%u\n", text.c_str(), where.file_name(),
                 static_cast<unsigned>(where.line()));
    std::fflush(stderr);
    std::abort();
}

}  // namespace zelkor::base
