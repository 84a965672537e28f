/*
 * Opens a library through dlopen, looks up symbols by name with dlsym, and keeps the first missing
 * name so that complete() can report it after binding.
 */
#include "zelkor/zelkor_base/shared_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

namespace zelkor::base {

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* file, const char* label) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::unexpected(fmt::format("{} could not be loaded: {}", label, dlerror()));
    return SharedLibrary(handle, label);
}

void* SharedLibrary::find(const char* name) {
    void* symbol = dlsym(handle_, name);
    // Only the first miss is kept; later misses leave it unchanged.
    if (!symbol && missing_.empty()) missing_ = name;
    return symbol;
}

std::expected<void, std::string> SharedLibrary::complete() const {
    if (missing_.empty()) return {};
    return std::unexpected(fmt::format("{} lacks {}", label_, missing_));
}

}  // namespace zelkor::base
