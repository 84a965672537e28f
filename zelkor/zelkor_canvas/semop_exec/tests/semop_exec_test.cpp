/*
 * Exercises the SemOp executor and the sequence runner against a small view tree. It covers path
 * resolution and its error texts, operations answered or refused by a test state, captures queued
 * on a transaction, the bridge entry points with and without a tree, and the log lines of
 * operation texts. Sequences are stepped through a frame driver whose clock the tests move by
 * hand. The fixture installs the sequence hooks with a fake capture that records each action and
 * fails on demand, so sequence results, exit requests and exit status can be checked frame by
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/semop_exec/semop_executor.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence_driver.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {
namespace {

using namespace std::chrono_literals;

// Answers get_value with "v", toggle with a plain failure and everything else as unsupported;
// the view-specific "resize" echoes its "dimension".
class QueryState : public PaintOnlyState {
public:
    void record_render_ops(PaintContext&) override {}
    SemOpResult execute_semop(const SemOp& op) override {
        if (op.kind() == SemOpKind::GetValue) return SemOpResult::ok(nlohmann::json("v"));
        if (op.kind() == SemOpKind::Toggle) return SemOpResult::failure("boom");
        return SemOpResult::unsupported(op.name());
    }
    SemOpResult execute_local_semop(std::string_view name, const SemOpParams& params) override {
        if (name == "resize") return SemOpResult::ok(params.at("dimension"));
        return SemOpResult::unsupported(name);
    }
};

// Every Node lays its children out in a row with a gap of 10 and reports its name as its type, so
// b and deep are both of type Leaf.
struct Node : View {
    Node(std::string name, float w = 0, float h = 0) : name(std::move(name)), w(w), h(h) {}
    std::string name;
    float w, h;
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<QueryState>();
    }
    std::string_view type_name() const override { return name; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return w; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return h; }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        FlexLayout row;
        row.gap = 10;
        return std::make_unique<FlexLayout>(row);
    }
};

// root(Root) -> [a(A) -> [deep(Leaf)], b(Leaf)], laid out in 400 x 100, driven by a frame
// driver on a hand-moved clock with a fake capture.
class SemOpExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
        root = tree.create_view(std::make_unique<Node>("Root"));
        tree.set_root(root);
        a = tree.create_view(std::make_unique<Node>("A", 50, 20));
        b = tree.create_view(std::make_unique<Node>("Leaf", 30, 20));
        deep = tree.create_view(std::make_unique<Node>("Leaf", 10, 10));
        tree.add_child(root, a);
        tree.add_child(root, b);
        tree.add_child(a, deep);
        tree.mount_all();
        driver.set_viewport(400, 100);
        // The lambda is the standing capture, used whenever a frame passes none. It records the
        // action and fails with capture_error when that is set, which is how the capture-failure
        // test makes a screenshot fail.
        driver.set_hooks(sequence_driver_hooks([this](const StableAction& action) {
            captures.push_back(action);
            return capture_error ? std::expected<void, std::string>(std::unexpected(*capture_error))
                                 : std::expected<void, std::string>();
        }));
    }

    // Each frame uses the same 400 x 100 size as the viewport.
    void frames(int n) {
        ImmediateRenderer renderer;
        for (int i = 0; i < n; ++i) driver.run_frame(renderer, 400, 100);
    }

    // Gives "ok" when the path resolves and otherwise the debug text of the error, which the error
    // table compares exactly.
    std::string error_of(std::string_view path) {
        auto resolved = resolve_path(tree, path);
        return resolved ? "ok" : debug(resolved.error());
    }

    ViewTree tree;
    std::chrono::steady_clock::time_point now{};
    // The driver reads `now`, which is declared before it, so tests move time by assigning to now
    // rather than by sleeping.
    FrameDriver driver{tree, [this] { return now; }};
    ViewId root, a, b, deep;
    std::vector<StableAction> captures;
    std::optional<std::string> capture_error;
};

TEST_F(SemOpExecTest, PathsResolveByRootIndexAndType) {
    // Spaces around "root" are ignored, and a leading "+" on an index is accepted, so "#+0" is the
    // first child a.
    EXPECT_EQ(resolve_path(tree, "  root  "), root);
    EXPECT_EQ(resolve_path(tree, "#1"), b);
    EXPECT_EQ(resolve_path(tree, "#+0"), a);
    EXPECT_EQ(resolve_path(tree, "@Leaf"), deep);  // pre-order: a's child before b
    EXPECT_EQ(resolve_path(tree, "@Root"), root);
    // Each bad path gives its own text. A bare type name, an empty text, a missing or negative
    // index and an index too large to hold all count as invalid, while "#2" parses but is past
    // root's two children.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {"Root", "ViewNotFound(\"Invalid path: Root\")"},
        {"", "ViewNotFound(\"Invalid path: \")"},
        {"#2", "ViewNotFound(\"#2 (index out of bounds)\")"},
        {"#", "ViewNotFound(\"Invalid path: #\")"},
        {"#-1", "ViewNotFound(\"Invalid path: #-1\")"},
        {"#99999999999999999999999", "ViewNotFound(\"Invalid path: #99999999999999999999999\")"},
        {"@", "ViewNotFound(\"@\")"},
        {"@Nope", "ViewNotFound(\"@Nope\")"},
    };
    for (const auto& [path, text] : errors) EXPECT_EQ(error_of(path), text) << path;

    // With no root each path form fails differently, and a type search reports only the type that
    // was not found.
    ViewTree empty;
    EXPECT_EQ(debug(resolve_path(empty, "root").error()), "ViewNotFound(\"root (no root set)\")");
    EXPECT_EQ(debug(resolve_path(empty, "#0").error()),
              "ViewNotFound(\"root (for index lookup)\")");
    EXPECT_EQ(debug(resolve_path(empty, "@X").error()), "ViewNotFound(\"@X\")");
}

TEST_F(SemOpExecTest, StatesAnswerAndUnsupportedBecomesAnError) {
    // b's QueryState answers get_value with "v". toggle comes back as a result with success false
    // rather than as an error, while copy is unsupported and becomes an error naming b's type.
    auto value = execute_semop_on(tree, b, SemOp(SemOpKind::GetValue));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->value, nlohmann::json("v"));
    auto failed = execute_semop_on(tree, b, SemOp(SemOpKind::Toggle));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(debug(execute_semop_on(tree, b, SemOp(SemOpKind::Copy)).error()),
              "Unsupported { view_type: \"Leaf\", op: \"copy\" }");
    // An id that no view in the tree holds cannot be executed on.
    EXPECT_EQ(debug(execute_semop_on(tree, ViewId{77, 1}, SemOp(SemOpKind::Copy)).error()),
              "NotExecutable(ViewId(77v1))");
    // A view-specific operation goes to execute_local_semop: resize echoes its dimension, and spin
    // is unknown to A.
    auto local = execute_local_semop_at(tree, "#0", "resize", {{"dimension", "12"}});
    ASSERT_TRUE(local);
    EXPECT_EQ(local->value, nlohmann::json("12"));
    EXPECT_EQ(debug(execute_local_semop_at(tree, "#0", "spin", {}).error()),
              "Unsupported { view_type: \"A\", op: \"spin\" }");
}

TEST_F(SemOpExecTest, CapturesAreQueuedWithRegionsAndCountedOnTheTransaction) {
    // One frame lays the tree out first, so that b's region is known when its screenshot is
    // queued.
    frames(1);
    const std::uint64_t txn = begin_transaction();
    set_current_transaction(txn);
    execute_semop_on(tree, root, SemOp::screenshot("/tmp/r.png"));
    execute_semop_on(tree, b, SemOp::screenshot("/tmp/b.png"));
    auto z = execute_semop_on(tree, b, SemOp::zelkshot("/tmp/z.zip"));
    set_current_transaction(std::nullopt);
    EXPECT_EQ(z->message, "Zelkshot queued: /tmp/z.zip");
    // Each of the three captures adds one pending action to the current transaction.
    EXPECT_EQ(transaction_state(txn)->pending_actions, 3u);
    const std::vector<StableAction> actions = take_pending_stable_actions();
    ASSERT_EQ(actions.size(), 3u);
    // The root screenshot has no region and so covers the whole window. b's region starts at x 60
    // (a's 50 plus the gap of 10) and is 30 wide, and the test expects the full height of 100
    // rather than b's own 20.
    EXPECT_EQ(std::get<StableAction::Screenshot>(actions[0].kind).region, std::nullopt);
    EXPECT_EQ(std::get<StableAction::Screenshot>(actions[1].kind).region, (Rect{60, 0, 30, 100}));
    EXPECT_EQ(std::get<StableAction::Screenshot>(actions[1].kind).transaction, txn);
}

TEST_F(SemOpExecTest, BridgeEntryPointsNeedATree) {
    auto through = execute_semop_on_tree("#1", SemOp(SemOpKind::GetValue));
    ASSERT_TRUE(through);
    EXPECT_EQ(execute_semop_on_tree("nowhere", SemOp(SemOpKind::Copy)).error(),
              "ViewNotFound(\"Invalid path: nowhere\")");
    // With the tree reference cleared, both entry points fail with the same message.
    set_view_tree(nullptr);
    EXPECT_EQ(execute_semop_on_tree("root", SemOp(SemOpKind::Copy)).error(),
              "VIEW_TREE_REF is not set");
    EXPECT_EQ(execute_local_semop_on_tree("root", "resize", {}).error(),
              "VIEW_TREE_REF is not set");
}

TEST_F(SemOpExecTest, OperationTextsLogEachRoadAndAnUnparsableOneIsAParseError) {
    struct Case {
        std::string op;
        bool success;
        std::optional<std::string> message;
        std::vector<std::pair<log::Level, std::string>> lines;
    };
    const std::vector<Case> cases = {
        {"get_value",
         true,
         std::nullopt,
         {{log::Level::Info, "[ViewTreeApp] Executing SemOp 'get_value' on target '#1' (txn=7)"},
          {log::Level::Info, "[ViewTreeApp] SemOp succeeded: None"}}},
        {"toggle",
         false,
         "boom",
         {{log::Level::Warn, "[ViewTreeApp] SemOp failed: Some(\"boom\")"}}},
        {"copy",
         false,
         "Unsupported { view_type: \"Leaf\", op: \"copy\" }",
         {{log::Level::Error, "[ViewTreeApp] SemOp execution error: Unsupported"}}},
        {"resize:12",
         true,
         std::nullopt,
         {{log::Level::Info,
           "[ViewTreeApp] Trying local SemOp 'resize' with params "
           "{\"dimension\": \"12\"}"},
          {log::Level::Info, "[ViewTreeApp] Local SemOp succeeded: None"}}},
        {"spin",
         false,
         std::nullopt,
         {{log::Level::Info, "[ViewTreeApp] Trying local SemOp 'spin' with params {}"},
          {log::Level::Error, "[ViewTreeApp] Failed to parse SemOp 'spin': "}}},
    };
    // Transaction 7 is current so that the executor's first log line shows txn=7.
    set_current_transaction(7);
    for (const Case& c : cases) {
        // A fresh capture for each case keeps each case's log lines apart.
        log::Capture capture;
        const SemOpTextOutcome outcome = run_semop_text("#1", c.op, false);
        EXPECT_EQ(outcome.success, c.success) << c.op;
        if (c.message) {
            EXPECT_EQ(outcome.message, c.message) << c.op;
        }
        for (const auto& [level, line] : c.lines) {
            EXPECT_TRUE(capture.contains(level, line)) << c.op << ": " << line;
        }
    }
    // Neither the parser nor the view knows "spin": the outcome names the parse error.
    const SemOpTextOutcome spin = run_semop_text("#1", "spin", false);
    ASSERT_TRUE(spin.message);
    EXPECT_TRUE(spin.message->starts_with("Parse error: ")) << *spin.message;
    set_current_transaction(std::nullopt);
}

TEST_F(SemOpExecTest, SequenceWaitsCyclesAndSecondsOneStepPerFrame) {
    std::optional<SequenceResult> result;
    // Step indices run as follows: wait_cycles is 0, get_value 1, the 1.5 s wait 2 and resize 3.
    // Only the two SemOp steps produce results.
    queue_sequence_with_callback(SemOpSequence("s")
                                     .wait_cycles(2)
                                     .execute("#1", "get_value")
                                     .wait_seconds(1.5f)
                                     .execute("#0", "resize:40"),
                                 [&](const SequenceResult& r) { result = r; });
    frames(2);  // frame 2 takes the WaitCycles step
    frames(2);  // two frames only count down
    EXPECT_TRUE(has_active_sequence());
    frames(2);  // queue and run the first SemOp
    frames(1);  // takes the wait
    // One second is short of the 1.5 s wait, so three more frames leave the sequence running with
    // no result.
    now += 1s;
    frames(3);
    EXPECT_TRUE(has_active_sequence());
    EXPECT_FALSE(result);
    // The clock now stands 1.6 s past the start of the wait, beyond 1.5 s, so the wait ends and
    // resize runs within the four frames.
    now += 600ms;
    frames(4);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    ASSERT_EQ(result->results.size(), 2u);
    EXPECT_EQ(result->results[0].value, nlohmann::json("v"));
    EXPECT_EQ(result->results[0].step_index, 1u);
    // resize:40 is not a known operation name, so it runs as the local resize and echoes "40".
    EXPECT_EQ(result->results[1].value, nlohmann::json("40"));
    EXPECT_EQ(result->results[1].step_index, 3u);
    // Without exit_when_done the driver is not asked to quit.
    EXPECT_FALSE(driver.exit_requested());
}

TEST_F(SemOpExecTest, FailingStepAbortsAndExitsNonZeroWhenTheRunWasToQuit) {
    // The loop runs once without and once with exit_when_done. take_sequence_exit_status clears
    // the status, so the second round starts clean.
    for (bool exits : {false, true}) {
        std::optional<SequenceResult> result;
        queue_sequence_with_callback(SemOpSequence("f")
                                         .execute("#1", "toggle")
                                         .execute("#1", "get_value")
                                         .exit_when_done(exits),
                                     [&](const SequenceResult& r) { result = r; });
        frames(4);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success);
        // toggle fails with "boom", which aborts the run. The failed step is the one counted as
        // completed, and get_value never runs.
        EXPECT_EQ(result->error, "boom");
        EXPECT_EQ(result->total_steps, 2u);
        EXPECT_EQ(result->completed_steps, 1u);
        // One more frame passes before the exit request is checked. The exit status 1 is set only
        // when the run was to quit.
        frames(1);
        EXPECT_EQ(driver.exit_requested(), exits);
        EXPECT_EQ(take_sequence_exit_status(), exits ? std::optional<int>(1) : std::nullopt);
    }
}

TEST_F(SemOpExecTest, ScreenshotRunCapturesThenExits) {
    // run() advances once at once, so the screenshot step is queued without waiting. The five
    // frames let the capture happen and the exit follow.
    SemOpSequence("cli_screenshot").screenshot("/tmp/shot.png").exit_when_done().run();
    frames(5);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(std::get<StableAction::Screenshot>(captures[0].kind).output_path, "/tmp/shot.png");
    EXPECT_TRUE(driver.exit_requested());
    // A successful run leaves no exit status; the application quits through the exit request
    // alone.
    EXPECT_EQ(take_sequence_exit_status(), std::nullopt);
    EXPECT_FALSE(has_active_sequence());
}

TEST_F(SemOpExecTest, FailedCaptureFailsTheRunInsteadOfReportingSuccess) {
    // The fake capture now fails with this text, so the queued screenshot is reported as failed.
    capture_error = "Failed to write PNG";
    std::optional<SequenceResult> result;
    queue_sequence_with_callback(
        SemOpSequence("cli_screenshot").screenshot("/nonexistent/dir/shot.png").exit_when_done(),
        [&](const SequenceResult& r) { result = r; });
    frames(5);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->error, "Failed to write PNG");
    EXPECT_FALSE(result->results.back().success);
    // The run still quits, with status 1, so a scripted run that failed does not report success.
    EXPECT_TRUE(driver.exit_requested());
    EXPECT_EQ(take_sequence_exit_status(), 1);
}

TEST_F(SemOpExecTest, WaitsThatNoDurationHoldsFailTheSequence) {
    EXPECT_TRUE(
        SemOpSequence("z").wait_seconds(0).wait_seconds(-1).wait_seconds(NAN).steps().empty());
    // Infinity and 1e30 seconds (beyond about 292 years) are accepted as steps but fail on the
    // first advance, which then reports no running sequence.
    for (float bad : {std::numeric_limits<float>::infinity(), 1e30f}) {
        std::optional<SequenceResult> result;
        queue_sequence_with_callback(SemOpSequence("w").wait_seconds(bad),
                                     [&](const SequenceResult& r) { result = r; });
        EXPECT_FALSE(advance_sequence_if_ready());
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success);
        EXPECT_NE(result->error->find("a wait must be a finite number of seconds"),
                  std::string::npos);
    }
}

TEST_F(SemOpExecTest, OnlyOneSequenceRunsAndAnEmptyOneFinishesAtOnce) {
    bool second_called = false;
    // The first sequence's five-cycle wait keeps it running while the second is queued.
    queue_sequence(SemOpSequence("first").wait_cycles(5));
    log::Capture capture;
    queue_sequence_with_callback(SemOpSequence("second"),
                                 [&](const SequenceResult&) { second_called = true; });
    EXPECT_TRUE(capture.contains(
        log::Level::Warn,
        "[queue_sequence] Sequence 'second' ignored - another sequence is already running"));
    EXPECT_FALSE(second_called);

    // Reporting the wait step complete and advancing until false ends the first sequence without
    // frames, so the next queue is accepted.
    report_sequence_step_complete(SequenceStep{SequenceStep::WaitCycles{1}}, true, {}, {});
    while (advance_sequence_if_ready()) {
    }
    std::optional<SequenceResult> empty;
    // wait_seconds(0) adds nothing, so the sequence is empty and its first advance finishes it
    // with success and zero completed steps.
    queue_sequence_with_callback(SemOpSequence("empty").wait_seconds(0.0f),
                                 [&](const SequenceResult& r) { empty = r; });
    EXPECT_FALSE(advance_sequence_if_ready());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->success);
    EXPECT_EQ(empty->completed_steps, 0u);
}

}  // namespace
}  // namespace zelkor::canvas
