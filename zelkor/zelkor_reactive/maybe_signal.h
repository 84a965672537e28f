#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"

// Widget properties that are either a fixed value or something reactive, read with one call.
namespace zelkor::reactive {

// A property the widget only reads: a constant, a signal or a memo.
template <typename T>
class MaybeReadSignal {
public:
    using Variant = std::variant<T, Signal<T>, Memo<T>>;

    MaybeReadSignal(T constant) : value_(std::in_place_index<0>, std::move(constant)) {}  // NOLINT
    MaybeReadSignal(Signal<T> signal)
        : value_(std::in_place_index<1>, std::move(signal)) {}  // NOLINT
    MaybeReadSignal(const RwSignal<T>& signal)                  // NOLINT
        : value_(std::in_place_index<1>, signal.reader()) {}
    MaybeReadSignal(Memo<T> memo) : value_(std::in_place_index<2>, std::move(memo)) {}  // NOLINT
    // Text properties accept borrowed text and keep an owned copy.
    template <typename U = T>
    requires std::is_same_v<U, std::string> MaybeReadSignal(std::string_view text)  // NOLINT
        : value_(std::in_place_index<0>, std::string(text)) {}
    template <typename U = T>
    requires std::is_same_v<U, std::string> MaybeReadSignal(const char* text)  // NOLINT
        : value_(std::in_place_index<0>, std::string(text)) {}

    // A constant is copied without any reactive bookkeeping; a signal or memo is read with
    // `get` (tracked, read hook, ledger).
    T get() const {
        switch (value_.index()) {
            case 0:
                return std::get<0>(value_);
            case 1:
                return std::get<1>(value_).get();
            default:
                return std::get<2>(value_).get();
        }
    }
    T get_untracked() const {
        switch (value_.index()) {
            case 0:
                return std::get<0>(value_);
            case 1:
                return std::get<1>(value_).get_untracked();
            default:
                return std::get<2>(value_).get_untracked();
        }
    }

    bool is_constant() const { return value_.index() == 0; }
    bool is_signal() const { return value_.index() == 1; }
    bool is_memo() const { return value_.index() == 2; }
    const Variant& variant() const& { return value_; }
    Variant&& variant() && { return std::move(value_); }

private:
    Variant value_;
};

// The write side of a read-write property: a writer, or nothing (writes are then dropped
// without a report).
template <typename T>
class MaybeWriteSignal {
public:
    MaybeWriteSignal() = default;
    explicit MaybeWriteSignal(SignalWriter<T> writer) : writer_(std::move(writer)) {}

    void set(T value) const {
        if (writer_) writer_->set(std::move(value));
    }
    bool has_writer() const { return writer_.has_value(); }

private:
    std::optional<SignalWriter<T>> writer_;
};

// A property that holds a read-write signal when it is reactive and writable, or a constant,
// or a memo. Only the read-write variant can be written.
template <typename T>
class MaybeRwSignal {
public:
    using Variant = std::variant<RwSignal<T>, T, Memo<T>>;

    MaybeRwSignal(RwSignal<T> signal)
        : value_(std::in_place_index<0>, std::move(signal)) {}                          // NOLINT
    MaybeRwSignal(T constant) : value_(std::in_place_index<1>, std::move(constant)) {}  // NOLINT
    MaybeRwSignal(Memo<T> memo) : value_(std::in_place_index<2>, std::move(memo)) {}    // NOLINT
    template <typename U = T>
    requires std::is_same_v<U, std::string> MaybeRwSignal(std::string_view text)  // NOLINT
        : value_(std::in_place_index<1>, std::string(text)) {}
    template <typename U = T>
    requires std::is_same_v<U, std::string> MaybeRwSignal(const char* text)  // NOLINT
        : value_(std::in_place_index<1>, std::string(text)) {}

    // A read-only property given where a read-write one is expected: a constant or a memo
    // moves over; a plain signal becomes a memo that mirrors it (one new signal and effect),
    // so the property follows the source but the widget cannot write it back.
    MaybeRwSignal(MaybeReadSignal<T> source)  // NOLINT
        : value_(convert(std::move(source))) {}
    MaybeRwSignal(Signal<T> source)  // NOLINT
        : value_(convert(MaybeReadSignal<T>(std::move(source)))) {}

    T get() const {
        switch (value_.index()) {
            case 0:
                return std::get<0>(value_).get();
            case 1:
                return std::get<1>(value_);
            default:
                return std::get<2>(value_).get();
        }
    }

    T get_untracked() const {
        switch (value_.index()) {
            case 0:
                return std::get<0>(value_).get_untracked();
            case 1:
                return std::get<1>(value_);
            default:
                return std::get<2>(value_).get_untracked();
        }
    }

    // The same value as a read-only property: the signal's read half, a copy of the constant,
    // or the memo itself.
    MaybeReadSignal<T> read_only() const {
        switch (value_.index()) {
            case 0:
                return MaybeReadSignal<T>(std::get<0>(value_).reader());
            case 1:
                return MaybeReadSignal<T>(std::get<1>(value_));
            default:
                return MaybeReadSignal<T>(std::get<2>(value_));
        }
    }

    // The writer of the read-write variant, or an empty one.
    MaybeWriteSignal<T> writer() const {
        if (value_.index() == 0) return MaybeWriteSignal<T>(std::get<0>(value_).writer());
        return MaybeWriteSignal<T>();
    }
    // Writes through the read-write variant; dropped for a constant or a memo.
    void set(T value) const { writer().set(std::move(value)); }

    bool is_rw_signal() const { return value_.index() == 0; }
    bool is_constant() const { return value_.index() == 1; }
    bool is_memo() const { return value_.index() == 2; }
    const Variant& variant() const& { return value_; }

private:
    static Variant convert(MaybeReadSignal<T> source) {
        auto variant = std::move(source).variant();
        switch (variant.index()) {
            case 0:
                return Variant(std::in_place_index<1>, std::get<0>(std::move(variant)));
            case 1: {
                Signal<T> mirrored = std::get<1>(std::move(variant));
                return Variant(std::in_place_index<2>,
                               create_memo([mirrored] { return mirrored.get(); }));
            }
            default:
                return Variant(std::in_place_index<2>, std::get<2>(std::move(variant)));
        }
    }

    Variant value_;
};

}  // namespace zelkor::reactive
