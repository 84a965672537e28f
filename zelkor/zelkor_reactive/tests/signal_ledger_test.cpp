/*
 * Tests the signal ledger, a trace of signal and effect operations tagged with nesting depth,
 * which records only when the SIGNAL_LEDGER variable switches it on. That switch is decided once
 * per process, so most checks run in EXPECT_EXIT children with the variable set before any signal
 * exists. A child exits 0 on success, or prints the trace and exits 1. describe turns entries into
 * compact text so whole sequences can be compared, and exact stderr warnings are matched with
 * regular expressions.
 */
#include "zelkor/zelkor_reactive/signal_ledger.h"

#include <fmt/core.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

using SignalLedgerTest = ReactiveTest;

namespace {

// Entries as "Kind@depth", with the data that matters for ordering checks.
std::string describe(const std::vector<ledger::LedgerEntry>& entries) {
    // Each entry becomes Kind@depth plus a space, giving text such as "SignalSet@0
    // UpdateQueueAdd(2)@0 ". ProcessUpdatesEnd also shows its changed-signal and pending-effect
    // counts, and UpdateQueueAdd shows how many effects it queued.
    std::string out;
    for (const auto& entry : entries) {
        std::string item = std::visit(
            [](const auto& op) -> std::string {
                using Op = std::decay_t<decltype(op)>;
                if constexpr (std::is_same_v<Op, ledger::SignalSet>) return "SignalSet";
                if constexpr (std::is_same_v<Op, ledger::SignalGet>) return "SignalGet";
                if constexpr (std::is_same_v<Op, ledger::EffectStart>) return "EffectStart";
                if constexpr (std::is_same_v<Op, ledger::EffectEnd>) return "EffectEnd";
                if constexpr (std::is_same_v<Op, ledger::ProcessUpdatesStart>)
                    return "ProcessUpdatesStart";
                if constexpr (std::is_same_v<Op, ledger::ProcessUpdatesEnd>)
                    return fmt::format("ProcessUpdatesEnd({},{})", op.changed_signals,
                                       op.pending_effects);
                if constexpr (std::is_same_v<Op, ledger::FlushSyncStart>) return "FlushSyncStart";
                if constexpr (std::is_same_v<Op, ledger::FlushSyncEnd>) return "FlushSyncEnd";
                if constexpr (std::is_same_v<Op, ledger::UpdateQueueAdd>)
                    return fmt::format("UpdateQueueAdd({})", op.effects.size());
                // Any operation kind not listed above prints as "?", so it still appears in a
                // failing trace rather than vanishing.
                return "?";
            },
            entry.operation);
        out += fmt::format("{}@{} ", item, entry.depth);
    }
    return out;
}

// Runs `body` in a fresh process with SIGNAL_LEDGER set to `value` (or unset) and expects
// it to exit with 0; the body prints what went wrong otherwise.
#define EXPECT_WITH_LEDGER(value, body)              \
    EXPECT_EXIT(                                     \
        {                                            \
            if (value) {                             \
                ::setenv("SIGNAL_LEDGER", value, 1); \
            } else {                                 \
                ::unsetenv("SIGNAL_LEDGER");         \
            }                                        \
            body;                                    \
            std::exit(0);                            \
        },                                           \
        ::testing::ExitedWithCode(0), "")

// Prints the text to stderr and exits with code 1, so the child fails its ExitedWithCode(0) check
// and carries that text with it.
void fail_with(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

}  // namespace

TEST_F(SignalLedgerTest, OnlyTrueOrOneSwitchesItOn) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the exact strings "true" and "1" turn the ledger on. A different case, other words,
    // "0", the empty string and an unset variable all leave it off.
    for (const Case& c :
         {Case{"true", true}, Case{"1", true}, Case{"True", false}, Case{"yes", false},
          Case{"0", false}, Case{"", false}, Case{nullptr, false}}) {
        EXPECT_EQ(ledger::switch_from_value(c.value), c.on) << (c.value ? c.value : "unset");
        const bool expect_on = c.on;
        // Beyond the pure parse, each value is checked end to end in a child: after one write,
        // entries must be non-empty exactly when the switch is on.
        EXPECT_WITH_LEDGER(c.value, {
            auto s = create_signal(0);
            s.set(1);
            if (ledger::is_enabled() != expect_on || ledger::entries().empty() == expect_on) {
                fail_with("switch mismatch");
            }
        });
    }
}

// The expected prefix covers r's write, then the flush opening at depth 0, the pass at depth 1, an
// effect at depth 2 and its read at depth 3. The expected tail closes that pass reporting 3
// changed signals and 3 pending effects, then ends the flush at depth 0.
TEST_F(SignalLedgerTest, FlushRecordsPassesAndEffectsWithDepths) {
    // Two effects read s and none read t, so writing s queues 2 effects while writing t queues
    // none.
    EXPECT_WITH_LEDGER("1", {
        auto s = create_signal(0);
        auto t = create_signal(0);
        create_effect_with_kind([s] { (void)s.get(); });
        create_effect_with_kind([s] { (void)s.get(); });
        const std::size_t before = ledger::entries().size();
        s.set(1);
        t.set(1);
        auto entries = ledger::entries();
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before));
        const std::string writes = describe(entries);
        if (writes != "SignalSet@0 UpdateQueueAdd(2)@0 SignalSet@0 ") fail_with(writes);

        auto r = create_signal(0);
        create_effect_with_kind([r] { (void)r.get(); });
        const std::size_t mark = ledger::entries().size();
        r.set(1);
        flush_sync();
        entries = ledger::entries();
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(mark));
        const std::string flush = describe(entries);
        // Both earlier effects are pending too; count only the structure around the last one.
        const std::string expected_tail =
            "EffectStart@2 SignalGet@3 EffectEnd@2 ProcessUpdatesEnd(3,3)@1 FlushSyncEnd@0 ";
        if (flush.rfind("SignalSet@0 UpdateQueueAdd(1)@0 FlushSyncStart@0 ProcessUpdatesStart@1 "
                        "EffectStart@2 SignalGet@3 EffectEnd@2 ",
                        0) != 0 ||
            flush.size() < expected_tail.size() ||
            flush.compare(flush.size() - expected_tail.size(), expected_tail.size(),
                          expected_tail) != 0) {
            fail_with(flush);
        }
    });
}

// The effect re-enters flush_sync while the outer pass is still open. After the outer flush the
// last entry must be back at depth 0. The second child must also write nothing to stderr, which
// the "^$" pattern enforces.
TEST_F(SignalLedgerTest, NestedFlushInsideAPassKeepsTimingsBalanced) {
    EXPECT_WITH_LEDGER("1", {
        auto s = create_signal(0);
        create_effect_with_kind([s] {
            if (s.get() > 0) flush_sync();
        });
        s.set(1);
        flush_sync();
        auto entries = ledger::entries();
        if (entries.back().depth != 0) fail_with(describe(entries));
    });
    // No mismatch report either.
    EXPECT_EXIT(
        {
            ::setenv("SIGNAL_LEDGER", "1", 1);
            auto s = create_signal(0);
            create_effect_with_kind([s] {
                if (s.get() > 0) flush_sync();
            });
            s.set(1);
            flush_sync();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// With 101 open timings the next record sits at depth 101 and warns, and a second record at that
// depth stays silent. One more timing raises the maximum to 102 and warns again. After popping,
// depth 101 is below the maximum and stays silent.
TEST_F(SignalLedgerTest, DeepNestingWarnsOncePerNewMaximum) {
    EXPECT_EXIT(
        {
            ::setenv("SIGNAL_LEDGER", "true", 1);
            ledger::SignalLedger l;
            for (int i = 0; i < 101; ++i) l.push_timing(fmt::format("effect_{}", i));
            l.record(ledger::ProcessUpdatesStart{});
            l.record(ledger::ProcessUpdatesStart{});  // same depth: silent
            l.push_timing("effect_x");
            l.record(ledger::ProcessUpdatesStart{});
            l.pop_timing("effect_x");
            l.record(ledger::ProcessUpdatesStart{});  // below the maximum: silent
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^⚠️ \\[SIGNAL LEDGER\\] WARNING: Stack depth 101 - possible infinite recursion!\n"
        "⚠️ \\[SIGNAL LEDGER\\] WARNING: Stack depth 102 - possible infinite recursion!\n$");
}

// An end with nothing open records nothing. An end naming effect 1 while effect 2 is on top
// reports the mismatch on stderr, yet is still recorded as the third entry at depth 1.
TEST_F(SignalLedgerTest, MismatchedEndIsReportedAndStillRecorded) {
    EXPECT_EXIT(
        {
            ::setenv("SIGNAL_LEDGER", "true", 1);
            ledger::record_effect_end(EffectId{1});  // nothing open: nothing recorded
            ledger::record_effect_start(EffectId{1});
            ledger::record_effect_start(EffectId{2});
            ledger::record_effect_end(EffectId{1});
            const auto entries = ledger::entries();
            const bool ok =
                entries.size() == 3 &&
                std::holds_alternative<ledger::EffectEnd>(entries[2].operation) &&
                std::get<ledger::EffectEnd>(entries[2].operation).effect_id == EffectId{1} &&
                entries[2].depth == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "^⚠️ \\[SIGNAL LEDGER\\] Timing stack mismatch: expected 'effect_1', got "
        "'effect_2'\n$");
}

TEST_F(SignalLedgerTest, SlowFlushIsReported) {
    EXPECT_EXIT(
        {
            ::setenv("SIGNAL_LEDGER", "1", 1);
            auto s = create_signal(0);
            create_effect_with_kind([s] {
                if (s.get() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(110));
            });
            s.set(1);
            flush_sync();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "⚠️ \\[SIGNAL LEDGER\\] SLOW flush_sync: 1[0-9][0-9]\\.[0-9][0-9]ms\n");
}

// to_micros truncates rather than rounds: 1999 ns gives 1, and 2 s plus 5000 ns gives 2000005.
TEST_F(SignalLedgerTest, MicrosecondsTruncate) {
    EXPECT_EQ(ledger::to_micros(std::chrono::nanoseconds(1999)), 1u);
    EXPECT_EQ(ledger::to_micros(std::chrono::seconds(2) + std::chrono::nanoseconds(5000)),
              2000005u);
}
