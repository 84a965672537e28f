#include "zelkor/zelkor_canvas/view_tree/transaction.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

thread_local std::unordered_map<std::uint64_t, TransactionState> TRANSACTIONS;
thread_local std::uint64_t NEXT_TXN_ID = 1;
thread_local std::optional<std::uint64_t> CURRENT_TRANSACTION;
thread_local std::vector<StableAction> STABLE_ACTION_QUEUE;
thread_local std::vector<CaptureFailure> CAPTURE_FAILURES;
thread_local std::size_t STRUCTURAL_EFFECTS_THIS_FRAME = 0;
thread_local std::size_t CAPTURES_PAINTING = 0;
thread_local bool REDUCED_IMAGE_IN_FRAME = false;

TransactionState* find(std::uint64_t id, const char* operation) {
    auto it = TRANSACTIONS.find(id);
    if (it == TRANSACTIONS.end()) {
        log::warn("[Transaction] txn={} NOT FOUND for {}", id, operation);
        return nullptr;
    }
    return &it->second;
}

void decrement(std::uint64_t& counter) {
    if (counter > 0) --counter;
}

}  // namespace

void reset_transactions() {
    TRANSACTIONS.clear();
    CURRENT_TRANSACTION.reset();
    STABLE_ACTION_QUEUE.clear();
    CAPTURE_FAILURES.clear();
    STRUCTURAL_EFFECTS_THIS_FRAME = 0;
    REDUCED_IMAGE_IN_FRAME = false;
}

std::uint64_t begin_transaction() {
    const std::uint64_t id = NEXT_TXN_ID++;
    TRANSACTIONS.emplace(id, TransactionState{});
    return id;
}

void set_current_transaction(std::optional<std::uint64_t> id) {
    CURRENT_TRANSACTION = id;
    reactive::set_effect_context(id);
}

std::optional<std::uint64_t> current_transaction() {
    return CURRENT_TRANSACTION;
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
    if (auto it = TRANSACTIONS.find(id); it != TRANSACTIONS.end()) it->second.pending_layout = true;
}

void clear_all_pending_layout() {
    for (auto& [id, state] : TRANSACTIONS) state.pending_layout = false;
}

bool is_transaction_complete(std::uint64_t id) {
    auto it = TRANSACTIONS.find(id);
    if (it == TRANSACTIONS.end()) return true;
    const TransactionState& t = it->second;
    if (t.pending_structural == 0 && t.pending_updates == 0 && t.pending_actions == 0 &&
        !t.pending_layout) {
        TRANSACTIONS.erase(it);
        return true;
    }
    return false;
}

std::optional<TransactionState> transaction_state(std::uint64_t id) {
    auto it = TRANSACTIONS.find(id);
    if (it == TRANSACTIONS.end()) return std::nullopt;
    return it->second;
}

void queue_stable_action(StableAction action) {
    STABLE_ACTION_QUEUE.push_back(std::move(action));
}

std::vector<StableAction> take_pending_stable_actions() {
    return std::exchange(STABLE_ACTION_QUEUE, {});
}

bool has_pending_stable_actions() {
    return !STABLE_ACTION_QUEUE.empty();
}

bool is_capture(const StableAction& action) {
    return std::holds_alternative<StableAction::Screenshot>(action.kind) ||
           std::holds_alternative<StableAction::Zelkshot>(action.kind);
}

bool capture_pending() {
    return CAPTURES_PAINTING > 0 || std::ranges::any_of(STABLE_ACTION_QUEUE, is_capture);
}

CapturePainting::CapturePainting() {
    ++CAPTURES_PAINTING;
}

CapturePainting::~CapturePainting() {
    --CAPTURES_PAINTING;
}

void note_reduced_image() {
    REDUCED_IMAGE_IN_FRAME = true;
}

bool frame_has_reduced_image() {
    return REDUCED_IMAGE_IN_FRAME;
}

void forget_reduced_image() {
    REDUCED_IMAGE_IN_FRAME = false;
}

void record_capture_failure(CaptureFailure failure) {
    if (CAPTURE_FAILURES.size() >= MAX_KEPT_CAPTURE_FAILURES) {
        CAPTURE_FAILURES.erase(CAPTURE_FAILURES.begin());
    }
    CAPTURE_FAILURES.push_back(std::move(failure));
}

std::vector<CaptureFailure> take_capture_failures() {
    return std::exchange(CAPTURE_FAILURES, {});
}

void report_structural_effects_ran(std::size_t count) {
    STRUCTURAL_EFFECTS_THIS_FRAME += count;
}

void reset_structural_effects_counter() {
    STRUCTURAL_EFFECTS_THIS_FRAME = 0;
}

std::size_t structural_effects_this_frame() {
    return STRUCTURAL_EFFECTS_THIS_FRAME;
}

bool is_system_stable() {
    return pending_view_update_count() < 6 && pending_layout_invalidation_count() == 0 &&
           pending_paint_invalidation_count() == 0 && pending_command_count() == 0 &&
           STRUCTURAL_EFFECTS_THIS_FRAME == 0;
}

}  // namespace zelkor::canvas
