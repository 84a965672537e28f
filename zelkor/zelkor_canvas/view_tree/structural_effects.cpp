/*
 * Lets effects change the view tree without corrupting it. A change runs at once when a tree
 * context is installed and not exclusively held; otherwise it is queued as a StructuralCommand
 * tagged with the running effect's transaction. The slot in the UI context holds the tree pointer
 * and a borrow count: 0 when free, positive for readers, -1 for the one tree operation in
 * progress. flush_structural_effects_scoped installs the context, then alternates reactive
 * structural-effect passes with draining the queue until a pass runs nothing. Queued commands run
 * in order under an exclusive hold and release their transaction's pending count afterwards.
 */
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

#include <fmt/format.h>

#include <chrono>
#include <deque>
#include <string>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

// The tree context with its borrow state, and the deferred commands.
UiContext::Structural& slot() {
    return ui_context().structural;
}

// Message for the exclusive holds taken right after can_execute_immediately() returned true, which
// has already seen the context set.
constexpr const char* UNSET_BUG =
    "can_execute_immediately() returned true but TREE_CONTEXT is None (bug)";
// Caps the effect-pass loop of flush_structural_effects_scoped; reaching it is logged as a likely
// feedback loop among structural effects.
constexpr int MAX_SCOPED_ITERATIONS = 10;

// Formats as file:line:column for the outside-scope message.
std::string location_text(const std::source_location& where) {
    return fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
}

// Used by the focus and bounds helpers, which need a live tree to answer, so with no context
// installed they stop the program instead of deferring.
[[noreturn]] void stop_outside_scope(const char* operation, const std::source_location& where) {
    base::stop(fmt::format("{}() called outside structural effect scope.\nCalled from: {}",
                           operation, location_text(where)));
}

// Holds the context exclusively for one tree operation; everything the operation calls back
// finds the context busy and defers its own changes.
class ExclusiveHold {
public:
    // Stops when no context is installed or when any hold, shared or exclusive, is already open;
    // the borrow count is -1 for the hold's lifetime.
    explicit ExclusiveHold(const char* unset_message) {
        if (!slot().tree_context) base::stop(unset_message);
        base::check(slot().borrows == 0, slot().borrows > 0
                                             ? "TREE_CONTEXT already borrowed"
                                             : "TREE_CONTEXT already mutably borrowed");
        slot().borrows = -1;
    }
    // Restores 0 rather than a saved count, which holds only because the constructor demanded 0.
    ~ExclusiveHold() { slot().borrows = 0; }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    ViewTree& tree() const { return *slot().tree_context->tree; }
};

// A reader's hold: it keeps the context free for further readers, and a tree operation that
// holds the context exclusively makes it fail.
class SharedHold {
public:
    SharedHold() {
        // Readers may stack (count 1, 2, ...), but a reader opened inside a tree operation, with
        // the count at -1, stops the program.
        base::check(slot().borrows >= 0, "TREE_CONTEXT already mutably borrowed");
        ++slot().borrows;
    }
    ~SharedHold() { --slot().borrows; }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

    const ViewTree& tree() const { return *slot().tree_context->tree; }
};

// The transaction is read now, at queue time, and its pending-structural count is raised, so the
// command is counted against it until flush_command_queue runs it and lowers the count; with no
// transaction nothing is counted.
void defer(decltype(StructuralCommand::kind) kind) {
    const std::optional<std::uint64_t> txn = get_current_txn_context();
    increment_txn_pending(txn);
    slot().command_queue.push_back(StructuralCommand{std::move(kind), txn});
}

// Moves the front command out before popping, so the caller owns it while it runs and the queue
// can grow meanwhile.
std::optional<StructuralCommand> pop_command() {
    if (slot().command_queue.empty()) return std::nullopt;
    StructuralCommand command = std::move(slot().command_queue.front());
    slot().command_queue.pop_front();
    return command;
}

// A deferred creation whose parent has gone (or never existed) would otherwise leave a mounted
// view that no parent lists and that is not the root: unreachable, yet alive.
bool parent_present(ViewTree& tree, ViewId parent, const char* what) {
    if (tree.contains(parent)) return true;
    log::warn("[StructuralEffects] Dropping deferred {}: parent {} does not exist", what, parent);
    return false;
}

// Applies one deferred command to the tree. Failures of destroy, suspend and resume are only
// logged at debug level, since the target may be gone by flush time.
struct CommandExecutor {
    ViewTree& tree;

    // A plain overlay goes on Layer::Overlay with no anchor, using the dismiss flags stored at
    // queue time.
    void operator()(StructuralCommand::CreateOverlay& c) const {
        tree.create_overlay_view_with_anchor(std::move(c.view), Layer::Overlay, std::nullopt,
                                             c.dismiss);
    }
    void operator()(StructuralCommand::CreateAnchoredOverlay& c) const {
        tree.create_overlay_view_with_anchor(std::move(c.view), c.layer, c.anchor, c.dismiss);
    }
    void operator()(StructuralCommand::CreateOverlayOnLayer& c) const {
        tree.create_overlay_view_with_anchor(std::move(c.view), c.layer, std::nullopt, c.dismiss);
    }

    void operator()(StructuralCommand::CreateChild& c) const {
        if (parent_present(tree, c.parent, "child creation")) {
            tree.create_child_view(c.parent, std::move(c.view));
        }
    }
    void operator()(StructuralCommand::CreateChildWithBounds& c) const {
        if (parent_present(tree, c.parent, "child creation with bounds")) {
            tree.create_child_view_with_bounds(c.parent, std::move(c.view), c.bounds);
        }
    }
    void operator()(StructuralCommand::CreateChildAt& c) const {
        if (parent_present(tree, c.parent, "child creation at index")) {
            tree.create_child_view_at(c.parent, std::move(c.view), c.index);
        }
    }
    void operator()(StructuralCommand::DestroyView& c) const {
        // The parent lays its remaining children out again without the destroyed one.
        const std::optional<ViewId> parent = tree.parent(c.id);
        // The parent is looked up before the destroy, since it cannot be read from a view that is
        // gone; a failed destroy still marks the parent.
        if (auto result = tree.destroy_view(c.id); !result) {
            log::debug("[StructuralEffects] Deferred destroy of {}: {}", c.id, result.error());
        }
        // Skipped when the view had no parent or the parent is no longer in the tree.
        if (parent && tree.contains(*parent)) tree.mark_needs_layout(*parent);
    }
    void operator()(StructuralCommand::SuspendView& c) const {
        if (auto result = tree.suspend_view(c.id); !result) {
            log::debug("[StructuralEffects] Deferred suspend of {}: {}", c.id, result.error());
        }
    }
    void operator()(StructuralCommand::ResumeView& c) const {
        if (auto result = tree.resume_view(c.id); !result) {
            log::debug("[StructuralEffects] Deferred resume of {}: {}", c.id, result.error());
        }
    }
    void operator()(StructuralCommand::SetViewBounds& c) const {
        tree.set_view_bounds(c.id, c.bounds);
    }
    void operator()(StructuralCommand::SetFocus& c) const { tree.set_focus(c.id); }
    void operator()(StructuralCommand::PushFocusFrame& c) const {
        tree.push_focus_frame(c.anchor, c.target, c.config);
    }
    void operator()(StructuralCommand::PopFocusFrame& c) const { tree.pop_focus_frame(c.anchor); }
    void operator()(StructuralCommand::SetMouseTransparent& c) const {
        tree.set_mouse_transparent(c.id, c.transparent);
    }
};

// While the exclusive hold is open, every tree change reached from inside the command is deferred
// into the queue, to run later in the same flush.
void execute_command(StructuralCommand& command) {
    ExclusiveHold hold("TREE_CONTEXT should be set during flush");
    std::visit(CommandExecutor{hold.tree()}, command.kind);
}

}  // namespace

// ---- Context ----

ContextGuard::ContextGuard(ViewTree& tree) {
    // The guard may be installed only while no hold is open; assigning replaces any context
    // already there.
    base::check(slot().borrows == 0, slot().borrows > 0 ? "TREE_CONTEXT already borrowed"
                                                        : "TREE_CONTEXT already mutably borrowed");
    slot().tree_context = TreeContextInner{&tree};
}

ContextGuard::~ContextGuard() {
    // A hold still open when the guard ends stops the program, so no hold outlives the tree
    // pointer it reads.
    base::check(slot().borrows == 0, slot().borrows > 0 ? "TREE_CONTEXT already borrowed"
                                                        : "TREE_CONTEXT already mutably borrowed");
    slot().tree_context.reset();
}

bool tree_context_is_set() {
    return slot().tree_context.has_value();
}

bool tree_context_is_busy() {
    // Busy means a tree operation holds the context exclusively; changes made then are deferred.
    return slot().tree_context.has_value() && slot().borrows < 0;
}

bool can_execute_immediately() {
    // Readers do not make this false; only an absent context or an exclusive hold sends changes to
    // the queue.
    return slot().tree_context.has_value() && slot().borrows >= 0;
}

// ---- Transactions ----

std::optional<std::uint64_t> get_current_txn_context() {
    // The transaction of the effect now running, as recorded by the reactive runtime; empty when
    // none is set.
    return reactive::get_effect_context();
}

void increment_txn_pending(std::optional<std::uint64_t> txn) {
    if (txn) increment_pending_structural(*txn);
}

// ---- Deferred commands ----

void clear_deferred_structural_commands() {
    // Queued commands are dropped unrun; their transactions' pending counts are not touched here.
    slot().command_queue.clear();
}

std::size_t pending_structural_command_count() {
    return slot().command_queue.size();
}

void flush_command_queue() {
    // The queue is held only for each removal: a running command may queue more, and they run
    // in this same call after those already waiting.
    while (std::optional<StructuralCommand> command = pop_command()) {
        // Each command runs with its own transaction as the effect context, so work it triggers is
        // counted against that transaction. Afterwards the context is left empty, not restored to
        // its value before the flush.
        reactive::set_effect_context(command->txn);
        execute_command(*command);
        reactive::set_effect_context(std::nullopt);
        // Lowered only after the command has run, so the transaction still counts the change while
        // it is pending.
        if (command->txn) decrement_pending_structural(*command->txn);
    }
}

// ---- Tree changes ----

ViewId create_child_boxed_in_effect(std::unique_ptr<View> view, ViewId parent) {
    // A parent missing now is not an error: the creation is queued instead, and dropped with a
    // warning if the parent is still absent at flush.
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        if (hold.tree().contains(parent)) {
            return hold.tree().create_child_view(parent, std::move(view));
        }
    }
    defer(StructuralCommand::CreateChild{std::move(view), parent});
    // A deferred view has no id yet, so callers get null and cannot refer to it until the tree
    // creates it.
    return ViewId::null();
}

ViewId create_child_with_bounds_in_effect(std::unique_ptr<View> view, ViewId parent, Rect bounds) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        if (hold.tree().contains(parent)) {
            return hold.tree().create_child_view_with_bounds(parent, std::move(view), bounds);
        }
    }
    defer(StructuralCommand::CreateChildWithBounds{std::move(view), parent, bounds});
    return ViewId::null();
}

// Overlays need no parent check, so the immediate path creates whenever the context allows.
ViewId create_overlay_boxed_in_effect(std::unique_ptr<View> view) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        return hold.tree().create_overlay_view(std::move(view));
    }
    // The queued form carries DISMISS_BOTH; the immediate path leaves dismissal to
    // create_overlay_view.
    defer(StructuralCommand::CreateOverlay{std::move(view), DISMISS_BOTH});
    return ViewId::null();
}

ViewId create_overlay_on_layer_boxed_in_effect(std::unique_ptr<View> view, Layer layer,
                                               std::uint8_t dismiss) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        return hold.tree().create_overlay_view_with_anchor(std::move(view), layer, std::nullopt,
                                                           dismiss);
    }
    defer(StructuralCommand::CreateOverlayOnLayer{std::move(view), layer, dismiss});
    return ViewId::null();
}

ViewId create_anchored_overlay_on_layer_boxed_in_effect(std::unique_ptr<View> view, Layer layer,
                                                        ViewId anchor, std::uint8_t dismiss) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        return hold.tree().create_overlay_view_with_anchor(std::move(view), layer, anchor, dismiss);
    }
    defer(StructuralCommand::CreateAnchoredOverlay{std::move(view), anchor, dismiss, layer});
    return ViewId::null();
}

// The immediate path removes the subtree directly; the deferred path goes through destroy_view and
// marks the parent itself.
void destroy_view_in_effect(ViewId id) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        // Detaching marks the former parent's chain for layout.
        hold.tree().remove_view_subtree(id);
        return;
    }
    defer(StructuralCommand::DestroyView{id});
}

void set_view_bounds_in_effect(ViewId id, Rect bounds) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        hold.tree().set_view_bounds(id, bounds);
        return;
    }
    defer(StructuralCommand::SetViewBounds{id, bounds});
}

void set_focus_in_effect(ViewId id, std::source_location where) {
    if (can_execute_immediately()) {
        {
            if (!slot().tree_context) stop_outside_scope("set_focus_in_effect", where);
            // The hold lives only in this inner block, so it is released before flush_sync.
            // Flushing inside the block would find the context exclusively held and defer any tree
            // changes the handlers make.
            ExclusiveHold hold(UNSET_BUG);
            hold.tree().set_focus(id);
        }
        // The focus and blur handlers' writes run now, with the context free again.
        reactive::flush_sync();
        return;
    }
    defer(StructuralCommand::SetFocus{id});
}

std::uint64_t push_focus_frame_in_effect(ViewId anchor, ViewId target, FocusFrameConfig config,
                                         std::source_location where) {
    if (can_execute_immediately()) {
        if (!slot().tree_context) stop_outside_scope("push_focus_frame_in_effect", where);
        ExclusiveHold hold(UNSET_BUG);
        return hold.tree().push_focus_frame(anchor, target, config);
    }
    defer(StructuralCommand::PushFocusFrame{anchor, target, config});
    // A deferred push returns 0, since the frame id exists only once the tree runs it.
    return 0;
}

bool pop_focus_frame_in_effect(ViewId anchor, std::source_location where) {
    if (can_execute_immediately()) {
        if (!slot().tree_context) stop_outside_scope("pop_focus_frame_in_effect", where);
        ExclusiveHold hold(UNSET_BUG);
        return hold.tree().pop_focus_frame(anchor);
    }
    defer(StructuralCommand::PopFocusFrame{anchor});
    // A deferred pop reports false because it has not happened yet.
    return false;
}

void set_mouse_transparent_in_effect(ViewId id, bool transparent) {
    if (can_execute_immediately()) {
        ExclusiveHold hold(UNSET_BUG);
        hold.tree().set_mouse_transparent(id, transparent);
        return;
    }
    defer(StructuralCommand::SetMouseTransparent{id, transparent});
}

// Reads need the tree now, so outside a scope they stop instead of deferring. A shared hold lets
// them run beside other readers but not inside a tree operation.
std::optional<Rect> get_root_bounds_in_effect(std::source_location where) {
    if (!slot().tree_context) stop_outside_scope("get_root_bounds_in_effect", where);
    SharedHold hold;
    const ViewTree& tree = hold.tree();
    const std::optional<ViewId> root = tree.root();
    // A tree with no root gives none rather than an empty rect.
    if (!root) return std::nullopt;
    return tree.get_bounds(*root);
}

std::optional<Rect> get_view_bounds_in_effect(ViewId id, std::source_location where) {
    if (!slot().tree_context) stop_outside_scope("get_view_bounds_in_effect", where);
    SharedHold hold;
    return hold.tree().get_bounds(id);
}

// ---- The scoped flush ----

std::size_t flush_structural_effects_scoped(ViewTree& tree) {
    // In a nested call, made while a context is installed or a hold is open, only one effect pass
    // runs and the command queue is left to the outer loop.
    if (slot().tree_context || slot().borrows != 0) {
        return reactive::flush_structural_effects();
    }
    ContextGuard guard(tree);
    const auto start = std::chrono::steady_clock::now();

    std::size_t total = 0;
    int iterations = 0;
    // Each iteration runs a pass of structural effects and then drains the commands they queued,
    // which may wake further effects. For example, passes running 3, 1 and 0 effects stop after
    // three iterations with total 4.
    while (true) {
        ++iterations;
        const std::size_t ran = reactive::flush_structural_effects();
        flush_command_queue();
        total += ran;
        if (ran == 0) break;
        // At the cap the loop ends even though effects still ran; anything they scheduled waits
        // for a later flush.
        if (iterations == MAX_SCOPED_ITERATIONS) {
            log::warn(
                "[flush_structural_effects_scoped] Hit max iterations ({}) - possible infinite "
                "loop in structural effects",
                MAX_SCOPED_ITERATIONS);
            ++iterations;
            break;
        }
    }

    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only flushes slower than 1 ms are logged, with the effect total and iteration count.
    if (elapsed > std::chrono::milliseconds(1)) {
        log::info("[PERF] flush_structural_effects_scoped: {} effects in {} iterations, {}", total,
                  iterations,
                  base::debug(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
    }
    // When any effect ran, the tree is told to force layout; a flush that ran none leaves layout
    // to the usual marks.
    if (total > 0) tree.set_force_layout(true);
    return total;
}

}  // namespace zelkor::canvas
