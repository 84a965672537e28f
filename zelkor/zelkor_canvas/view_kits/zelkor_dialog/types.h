#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "zelkor/zelkor_reactive/maybe_signal.h"

// The values a modal dialog shares with the code that opens it: how its buttons are labelled
// and which appear, and the answer it reports through its result signal.
namespace zelkor::dialog {

// Copying keeps constant labels as copies and signal labels bound to the same signal.
struct DialogButtonConfig {
    reactive::MaybeReadSignal<std::string> ok_label{"OK"};
    reactive::MaybeReadSignal<std::string> cancel_label{"Cancel"};
    reactive::MaybeReadSignal<std::string> reset_label{"Reset"};
    bool show_cancel = true;
    bool show_reset = false;
};

// The empty payload of a dialog that only confirms.
struct NoPayload {
    friend bool operator==(const NoPayload&, const NoPayload&) = default;
};

// A dialog's answer: none yet (the value its result signal starts with), confirmed with the
// payload, or cancelled.
template <typename T = NoPayload>
struct DialogResult {
    enum class Tag : std::uint32_t { Pending = 0, Confirmed = 1, Cancelled = 2 };

    Tag tag = Tag::Pending;
    T payload{};

    static DialogResult pending() { return {}; }
    static DialogResult confirmed(T payload = {}) { return {Tag::Confirmed, std::move(payload)}; }
    static DialogResult cancelled() { return {Tag::Cancelled, {}}; }

    bool is_pending() const { return tag == Tag::Pending; }
    bool is_confirmed() const { return tag == Tag::Confirmed; }
    bool is_cancelled() const { return tag == Tag::Cancelled; }

    friend bool operator==(const DialogResult&, const DialogResult&) = default;
};

}  // namespace zelkor::dialog
