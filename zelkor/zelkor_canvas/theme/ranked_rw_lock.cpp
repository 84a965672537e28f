#include "zelkor/zelkor_canvas/theme/ranked_rw_lock.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas::detail {
namespace {

struct Held {
    const void* lock = nullptr;
    int rank = 0;
    bool shared = false;
    std::string_view name;
};

// Locks are only ever nested a few deep (snapshot, then deriver registry); the bound keeps the
// bookkeeping free of allocation.
constexpr std::size_t MAX_HELD = 16;

struct HeldLocks {
    std::array<Held, MAX_HELD> entries;
    std::size_t count = 0;
};

thread_local HeldLocks held;

}  // namespace

bool LockOrder::enter(const void* lock, int rank, bool shared, std::string_view name) {
    for (std::size_t i = 0; i < held.count; ++i) {
        const Held& h = held.entries[i];
        if (h.lock == lock) {
            if (shared && h.shared) {
                held.entries[held.count++] = {lock, rank, shared, name};
                return false;
            }
            base::stop(fmt::format(
                "{} lock taken for writing while this thread already holds it (deadlock)", name));
        }
        if (h.rank >= rank) {
            base::stop(fmt::format("lock order violated: {} taken while {} is held", name, h.name));
        }
    }
    base::check(held.count < MAX_HELD, "theme locks nested too deeply");
    held.entries[held.count++] = {lock, rank, shared, name};
    return true;
}

void LockOrder::leave(const void* lock) {
    // Scopes end in reverse order, so the entry is the most recent one for this lock.
    for (std::size_t i = held.count; i-- > 0;) {
        if (held.entries[i].lock == lock) {
            for (std::size_t j = i + 1; j < held.count; ++j) held.entries[j - 1] = held.entries[j];
            --held.count;
            return;
        }
    }
}

void stop_failed_lock(std::string_view name) {
    base::stop(fmt::format("{} lock poisoned: a writer failed while holding it", name));
}

}  // namespace zelkor::canvas::detail
