#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_reactive/ids.h"

// Signals: one reactive value of a fixed type, shared by the handles that read and write it.
// `get` inside a running effect subscribes that effect; `set` and `update` store the value at
// once and mark the subscribed effects pending, never running them. Reads return copies (no
// value is ever lent out) and every write counts as a change: values are never compared.
//
// Handles are single-threaded: reference counts and cells are not atomic, and every registry
// they touch belongs to the thread that uses them.
namespace zelkor::reactive {

namespace detail {

SignalId next_signal_id();

// Where a signal's latest write sits in this thread's list of changed signals, so that a
// second write before the next pass replaces that entry's version instead of adding one.
struct ChangeMark {
    std::uint64_t epoch = 0;
    std::uint32_t index = 0;
};

// The runtime's bookkeeping around a tracked read and a write; kept out of line so that the
// typed handles stay thin.
void on_tracked_read(SignalId id);
void on_untracked_read();
void before_store(SignalId id);
void after_store(SignalId id, std::uint64_t version, ChangeMark& mark);

// The shared value cell. `borrows` guards the value: any number of readers while a copy is
// taken, or one writer while the old value is replaced. A conflict means a value's own copy
// or destruction reached back into the same signal, which would read or free a half-built
// value, so it stops the program.
template <typename T>
struct SignalCell {
    template <typename... Args>
    explicit SignalCell(Args&&... args) : value(std::forward<Args>(args)...) {}

    T value;
    std::uint64_t version = 0;
    ChangeMark change_mark;
    int borrows = 0;  // > 0 readers, -1 the writer

    T copy() {
        base::check(borrows >= 0, "BUG: signal value read while it is being replaced");
        ++borrows;
        struct Release {
            int& b;
            ~Release() { --b; }
        } release{borrows};
        return value;
    }

    void store(T next) {
        base::check(borrows == 0, borrows > 0
                                      ? "BUG: signal written while its value is being copied"
                                      : "BUG: signal written while its value is being replaced");
        borrows = -1;
        struct Release {
            int& b;
            ~Release() { b = 0; }
        } release{borrows};
        value = std::move(next);
    }
};

}  // namespace detail

template <typename T>
class SignalWriter;
template <typename T>
class RwSignal;
template <typename T>
RwSignal<T> create_signal(T initial);

// The read half.
template <typename T>
class Signal {
public:
    // Tracked read: subscribes the current effect when the mode in force is Tracked, tells the
    // view layer through the read hook, and returns a copy.
    T get() const {
        detail::on_tracked_read(id_);
        return cell_->copy();
    }

    // Untracked read: counted, nothing else.
    T get_untracked() const {
        detail::on_untracked_read();
        return cell_->copy();
    }

    SignalId id() const { return id_; }
    std::uint64_t version() const { return cell_->version; }
    // Whether two handles share one signal.
    bool same_as(const Signal& other) const { return cell_ == other.cell_; }

private:
    template <typename U>
    friend class SignalWriter;
    template <typename U>
    friend class RwSignal;
    template <typename U>
    friend RwSignal<U> create_signal(U initial);

    Signal(std::shared_ptr<detail::SignalCell<T>> cell, SignalId id)
        : cell_(std::move(cell)), id_(id) {}

    std::shared_ptr<detail::SignalCell<T>> cell_;
    SignalId id_;
};

// The write half.
template <typename T>
class SignalWriter {
public:
    // Stores the value, raises the version, marks the subscribed effects pending and tells
    // the view layer. Runs no effect.
    void set(T value) const {
        detail::before_store(id_);
        cell_->store(std::move(value));
        const std::uint64_t version = ++cell_->version;
        detail::after_store(id_, version, cell_->change_mark);
    }

    // Read-modify-write of a private copy: `change` gets a mutable copy (no borrow of the
    // value is held meanwhile, so readers see the old value until it returns), which is then
    // stored as by `set`.
    template <typename F>
    void update(F&& change) const {
        T copy = cell_->copy();
        std::forward<F>(change)(copy);
        set(std::move(copy));
    }

    SignalId id() const { return id_; }
    // A read half of the same signal.
    Signal<T> reader() const { return Signal<T>(cell_, id_); }

private:
    template <typename U>
    friend class RwSignal;
    template <typename U>
    friend RwSignal<U> create_signal(U initial);

    SignalWriter(std::shared_ptr<detail::SignalCell<T>> cell, SignalId id)
        : cell_(std::move(cell)), id_(id) {}

    std::shared_ptr<detail::SignalCell<T>> cell_;
    SignalId id_;
};

// Both halves of one signal: what `create_signal` returns and most code holds.
template <typename T>
class RwSignal {
public:
    T get() const { return read_.get(); }
    T get_untracked() const { return read_.get_untracked(); }
    void set(T value) const { write_.set(std::move(value)); }
    template <typename F>
    void update(F&& change) const {
        write_.update(std::forward<F>(change));
    }

    SignalId id() const { return read_.id(); }
    std::uint64_t version() const { return read_.version(); }

    const Signal<T>& reader() const { return read_; }
    const SignalWriter<T>& writer() const { return write_; }
    // An RwSignal serves wherever a read half is expected.
    operator Signal<T>() const { return read_; }  // NOLINT(google-explicit-constructor)

private:
    template <typename U>
    friend RwSignal<U> create_signal(U initial);

    RwSignal(Signal<T> read, SignalWriter<T> write)
        : read_(std::move(read)), write_(std::move(write)) {}

    Signal<T> read_;
    SignalWriter<T> write_;
};

// A new signal holding `initial`, with version 0 and a fresh id. Registers nothing.
template <typename T>
RwSignal<T> create_signal(T initial) {
    static_assert(std::is_copy_constructible_v<T>, "signal values are read by copy");
    const SignalId id = detail::next_signal_id();
    auto cell = std::make_shared<detail::SignalCell<T>>(std::move(initial));
    return RwSignal<T>(Signal<T>(cell, id), SignalWriter<T>(cell, id));
}

}  // namespace zelkor::reactive
