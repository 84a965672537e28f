#pragma once

#include <atomic>
#include <shared_mutex>
#include <string_view>
#include <utility>

// A reader-writer lock around one value, for the theme engine's few process-wide tables.
//
// - A writer that fails (throws) while holding the lock marks it failed: the value may be half
//   replaced, so every later use stops the program with a message naming the lock.
// - Locks have ranks and a thread may only take a lock of a higher rank than every lock it
//   already holds; taking them out of order stops the program (two threads taking two locks in
//   opposite orders could deadlock, so the order is checked on every acquisition, not hoped for).
// - A thread that already reads the value may read it again (a derivation that runs under the
//   snapshot's read lock asks the snapshot once more); the nested read takes nothing.
namespace zelkor::canvas::detail {

// The one order in which the theme engine's locks may nest: a lock of a higher rank may be
// taken while one of a lower rank is held. Only the snapshot and the deriver registry ever
// nest today (a derivation under the snapshot's read lock looks up family derivers).
enum LockRank : int {
    RANK_CURRENT_THEME_ID = 10,
    RANK_THEME_REGISTRY = 20,
    RANK_CURRENT_THEME_SNAPSHOT = 30,
    RANK_VIEW_KIT_REGISTRY = 40,
};

class LockOrder {
public:
    // Records that the calling thread takes `lock` (of `rank`); stops the program when the
    // order is broken. Returns false when the thread already reads `lock` and `shared` is set
    // (the nested read needs no acquisition).
    static bool enter(const void* lock, int rank, bool shared, std::string_view name);
    static void leave(const void* lock);
};

[[noreturn]] void stop_failed_lock(std::string_view name);

template <typename T>
class RankedRwLock {
public:
    template <typename... Args>
    RankedRwLock(std::string_view name, int rank, Args&&... args)
        : name_(name), rank_(rank), value_(std::forward<Args>(args)...) {}

    RankedRwLock(const RankedRwLock&) = delete;
    RankedRwLock& operator=(const RankedRwLock&) = delete;

    // Runs `f(const T&)` under the read lock and returns its result.
    template <typename F>
    decltype(auto) read(F&& f) const {
        check_not_failed();
        const bool acquire = LockOrder::enter(this, rank_, true, name_);
        if (acquire) mutex_.lock_shared();
        struct Release {
            const RankedRwLock* self;
            bool acquired;
            ~Release() {
                if (acquired) self->mutex_.unlock_shared();
                LockOrder::leave(self);
            }
        } release{this, acquire};
        return std::forward<F>(f)(static_cast<const T&>(value_));
    }

    // Runs `f(T&)` under the write lock. A failure thrown by `f` marks the lock failed and is
    // passed on.
    template <typename F>
    decltype(auto) write(F&& f) {
        check_not_failed();
        LockOrder::enter(this, rank_, false, name_);
        mutex_.lock();
        struct Release {
            RankedRwLock* self;
            int uncaught;
            ~Release() {
                if (std::uncaught_exceptions() > uncaught) {
                    self->failed_.store(true, std::memory_order_release);
                }
                self->mutex_.unlock();
                LockOrder::leave(self);
            }
        } release{this, std::uncaught_exceptions()};
        return std::forward<F>(f)(value_);
    }

    bool failed() const { return failed_.load(std::memory_order_acquire); }
    std::string_view name() const { return name_; }

private:
    void check_not_failed() const {
        if (failed()) [[unlikely]] {
            stop_failed_lock(name_);
        }
    }

    std::string_view name_;
    int rank_;
    mutable std::shared_mutex mutex_;
    std::atomic<bool> failed_{false};
    T value_;
};

}  // namespace zelkor::canvas::detail
