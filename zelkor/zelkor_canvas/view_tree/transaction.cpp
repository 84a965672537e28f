/*
 * Keeps the transaction bookkeeping in the thread's UI context: open transactions keyed by an
 * ever-growing id, each with counters of pending structural work, view updates and captures plus a
 * layout flag, along with a queue of stable actions, a bounded list of capture failures, a count
 * of captures being painted and per-frame flags. Work increments a transaction's counters when it
 * is queued and decrements them when it finishes. is_transaction_complete is the poll that erases
 * a transaction once everything is zero. is_system_stable combines the frame's structural-effect
 * count with queue sizes from the view bridge.
 */
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

UiContext::Transactions& txns() {
    return ui_context().transactions;
}

// The pointer points into the open map and stays valid until that entry is erased; the operation
// name goes into the warning only.
TransactionState* find(std::uint64_t id, const char* operation) {
    auto it = txns().open.find(id);
    if (it == txns().open.end()) {
        log::warn("[Transaction] txn={} NOT FOUND for {}", id, operation);
        return nullptr;
    }
    return &it->second;
}

// Saturates at zero, so an unmatched decrement cannot wrap the unsigned counter around to its
// maximum.
void decrement(std::uint64_t& counter) {
    if (counter > 0) --counter;
}

}  // namespace

// Leaves next_id and captures_painting as they are; the latter is decremented by CapturePainting
// objects that may still be alive.
void reset_transactions() {
    txns().open.clear();
    txns().current.reset();
    txns().stable_actions.clear();
    txns().capture_failures.clear();
    txns().structural_effects_this_frame = 0;
    txns().reduced_image_in_frame = false;
}

std::uint64_t begin_transaction() {
    // Post-increment: the caller gets the current value, and the next call gets one more.
    const std::uint64_t id = txns().next_id++;
    txns().open.emplace(id, TransactionState{});
    return id;
}

void set_current_transaction(std::optional<std::uint64_t> id) {
    txns().current = id;
    // Keeps the reactive runtime's effect context equal to current_transaction.
    reactive::set_effect_context(id);
}

std::optional<std::uint64_t> current_transaction() {
    return txns().current;
}

void increment_pending_updates(std::uint64_t id, std::uint64_t n) {
    if (auto* t = find(id, "increment_pending_updates")) t->pending_updates += n;
}

void decrement_pending_updates(std::uint64_t id) {
    if (auto* t = find(id, "decrement_pending_updates")) decrement(t->pending_updates);
}

void increment_pending_actions(std::uint64_t id) {
    if (auto* t = find(id, "increment_pending_actions")) ++t->pending_actions;
}

void decrement_pending_actions(std::uint64_t id) {
    if (auto* t = find(id, "decrement_pending_actions")) decrement(t->pending_actions);
}

void increment_pending_structural(std::uint64_t id) {
    if (auto* t = find(id, "increment_pending_structural")) ++t->pending_structural;
}

void decrement_pending_structural(std::uint64_t id) {
    if (auto* t = find(id, "decrement_pending_structural")) decrement(t->pending_structural);
}

void mark_transaction_pending_layout(std::uint64_t id) {
    // Unlike the counter calls, an unknown id is ignored without a warning.
    if (auto it = txns().open.find(id); it != txns().open.end()) it->second.pending_layout = true;
}

void clear_all_pending_layout() {
    for (auto& [id, state] : txns().open) state.pending_layout = false;
}

// An id that is not open counts as complete. A complete transaction is erased, so a second call
// also answers true and later counter calls on the id only warn. For example, pending_updates 1, a
// decrement to 0, then this call erases the entry.
bool is_transaction_complete(std::uint64_t id) {
    auto it = txns().open.find(id);
    if (it == txns().open.end()) return true;
    const TransactionState& t = it->second;
    if (t.pending_structural == 0 && t.pending_updates == 0 && t.pending_actions == 0 &&
        !t.pending_layout) {
        txns().open.erase(it);
        return true;
    }
    return false;
}

std::optional<TransactionState> transaction_state(std::uint64_t id) {
    auto it = txns().open.find(id);
    if (it == txns().open.end()) return std::nullopt;
    return it->second;
}

void queue_stable_action(StableAction action) {
    txns().stable_actions.push_back(std::move(action));
}

std::vector<StableAction> take_pending_stable_actions() {
    // Leaves the queue empty, so actions queued while the taken ones run wait for the next take.
    return std::exchange(txns().stable_actions, {});
}

bool has_pending_stable_actions() {
    return !txns().stable_actions.empty();
}

bool is_capture(const StableAction& action) {
    return std::holds_alternative<StableAction::Screenshot>(action.kind) ||
           std::holds_alternative<StableAction::Zelkshot>(action.kind);
}

// True while any CapturePainting guard is alive or a Screenshot or Zelkshot is still queued.
bool capture_pending() {
    return txns().captures_painting > 0 || std::ranges::any_of(txns().stable_actions, is_capture);
}

CapturePainting::CapturePainting() {
    ++txns().captures_painting;
}

CapturePainting::~CapturePainting() {
    --txns().captures_painting;
}

void note_reduced_image() {
    txns().reduced_image_in_frame = true;
}

bool frame_has_reduced_image() {
    return txns().reduced_image_in_frame;
}

void forget_reduced_image() {
    txns().reduced_image_in_frame = false;
}

void record_capture_failure(CaptureFailure failure) {
    // At 64 kept entries the oldest is dropped before the push, so the list never grows past the
    // limit.
    if (txns().capture_failures.size() >= MAX_KEPT_CAPTURE_FAILURES) {
        txns().capture_failures.erase(txns().capture_failures.begin());
    }
    txns().capture_failures.push_back(std::move(failure));
}

std::vector<CaptureFailure> take_capture_failures() {
    return std::exchange(txns().capture_failures, {});
}

void report_structural_effects_ran(UiContext& ui, std::size_t count) {
    // Uses the given context rather than the thread's own.
    ui.transactions.structural_effects_this_frame += count;
}

void reset_structural_effects_counter(UiContext& ui) {
    ui.transactions.structural_effects_this_frame = 0;
}

std::size_t structural_effects_this_frame() {
    return txns().structural_effects_this_frame;
}

bool is_system_stable() {
    return pending_view_update_count() < 6 && pending_layout_invalidation_count() == 0 &&
           pending_paint_invalidation_count() == 0 && pending_command_count() == 0 &&
           txns().structural_effects_this_frame == 0;
}

}  // namespace zelkor::canvas
