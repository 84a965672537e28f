/*
 * Tests the reactive graph dump and the cycle report. Two death tests run an effect that keeps
 * writing the signal it reads until the pass guard stops the process. The first compares the exact
 * standard-error text, captured in a file. The second checks that a cycle through a nested flush
 * still reaches the report. The other tests run on fresh threads so each sees an empty runtime,
 * and check the empty dump, orphan and former-subscriber listings with hexadecimal ids, the
 * tracking mode shown, the exported snapshot, and the cap of ten chains.
 */
#include "zelkor/zelkor_reactive/diagnostics.h"

#include <fmt/core.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

using DiagnosticsTest = ReactiveTest;

namespace {

// Builds the framed title of the report: 64 copies of a three-byte box character between two
// corners. The string is sized and then cleared, so only its 192-byte capacity is kept for the
// appends.
std::string banner() {
    std::string line(64 * 3, '\0');
    line.clear();
    for (int i = 0; i < 64; ++i) line += "═";
    return "╔" + line + "╗\n" +
           "║           REACTIVE CYCLE DETECTED - FATAL ERROR                ║\n" + "╚" + line +
           "╝\n";
}

// The last line the stop prints, after the full report.
const char* const kStopMessage =
    "REACTIVE CYCLE DETECTED: process_updates exceeded 100 iterations. This indicates an "
    "effect is creating an infinite update loop. See stderr output above for full graph "
    "state.";

}  // namespace

TEST_F(DiagnosticsTest, RunawayEffectStopsWithTheCycleReport) {
    const std::string path = temp_path("cycle_report");
    // Standard error is reopened onto a file inside the death-test child, so the parent can read
    // what the child wrote before it died.
    EXPECT_DEATH(
        {
            std::freopen(path.c_str(), "w", stderr);
            auto counter = create_signal(0);
            create_effect_with_kind([counter] { counter.set(counter.get() + 1); });
            flush_sync();
        },
        "");
    // The child ran in a fresh process: the signal and the effect both have id 0. The effect
    // wrote once at creation and once in each of the 101 passes the guard allows.
    const std::string expected =
        "\n\n" + banner() +
        "\n"
        "\n=== REACTIVE GRAPH DUMP ===\n"
        "Tracking Mode: Tracked\n"
        "Update Queue: 1 pending effects\n"
        "\nSignals (1):\n"
        "  S0\n"
        "    └─ subscribers: [E0]\n"
        "\nEffects (1):\n"
        "  E0 @ effect_0\n"
        "    └─ dependencies: [S0]\n"
        "\nDependency Chain Analysis:\n"
        "  S0 -> E0 (depth: 2)\n"
        "\n=== END REACTIVE GRAPH DUMP ===\n"
        "\n"
        "\nUpdate Queue State:\n"
        "  Changed signals: 1\n"
        "  Pending effects: 1\n"
        "  First few signals changed: [(SignalId(0), 102)]\n"
        "  First few effects pending: [EffectId(0)]\n"
        "\n"
        "process_updates called 101 times - cycle detected!\n"
        "\n"
        "This is a PROGRAMMING ERROR. Reactive graphs must be DAGs.\n"
        "An effect is writing to a signal that transitively triggers itself.\n"
        "\n"
        "Debug tips:\n"
        "  1. Review the graph dump above to find the cycle\n"
        "  2. Look for effects that both read AND write to the same signal chain\n"
        "  3. Check for effects that call .set() unconditionally on signals they depend on\n"
        "\n" +
        kStopMessage + "\n";
    // Only a prefix is compared, so any output after the stop message does not fail the test.
    const std::string written = read_file(path);
    EXPECT_EQ(written.substr(0, expected.size()), expected) << written;
}

TEST_F(DiagnosticsTest, CycleThroughANestedFlushEndsInTheCycleReport) {
    // The nested flush must not reset the guard, or the passes recurse until the stack runs
    // out instead of reporting the cycle.
    EXPECT_DEATH(
        {
            auto counter = create_signal(0);
            auto armed = create_signal(false);
            create_effect_with_kind([counter, armed] {
                // Reading counter before the armed check subscribes the effect at creation, while
                // its body still returns early without writing.
                const int value = counter.get();
                if (!armed.get_untracked()) return;
                counter.set(value + 1);
                // Each armed run writes and flushes from inside its own body, so the passes nest
                // instead of looping.
                flush_sync();
            });
            armed.set(true);
            counter.set(1);
            flush_sync();
        },
        "REACTIVE CYCLE DETECTED - FATAL ERROR(.|\n)*process_updates called 101 times - cycle "
        "detected!(.|\n)*REACTIVE CYCLE DETECTED: process_updates exceeded 100 iterations");
}

TEST_F(DiagnosticsTest, EmptyThreadDumpsEmptySections) {
    std::string dump;
    // A new thread starts with an empty runtime, so every section is empty and the chain section
    // prints its placeholder line.
    std::thread([&] { dump = format_reactive_graph_human(); }).join();
    EXPECT_EQ(dump,
              "\n=== REACTIVE GRAPH DUMP ===\n"
              "Tracking Mode: Tracked\n"
              "Update Queue: 0 pending effects\n"
              "\nSignals (0):\n"
              "\nEffects (0):\n"
              "\nDependency Chain Analysis:\n"
              "  (no dependency chains found)\n"
              "\n=== END REACTIVE GRAPH DUMP ===\n");
}

TEST_F(DiagnosticsTest, DumpShowsOrphansFormerSubscriptionsAndHexIds) {
    // A thread of its own: effects never die, and those of earlier tests would crowd the chain
    // section, which lists ten.
    std::thread([] {
        install_quiet_hooks();
        auto flag = create_signal(true);
        auto s = create_signal(0);
        // Its body reads nothing, so it has no dependencies and is listed as an orphan.
        const EffectId orphan = create_effect_with_kind([] {});
        // Captures by reference are valid because the whole thread body runs before the join.
        const EffectId reader = create_effect_with_kind([&] {
            if (flag.get()) (void)s.get();
        });
        // After this change the reader stops at the flag, so its next run drops `s` from its
        // dependencies.
        flag.set(false);
        flush_sync();  // `s` loses its only subscriber but stays listed
        // The dump must report the mode in force when it is taken, not the default Tracked.
        TrackingScope scope(TrackingMode::WriteOnly);
        const std::string dump = format_reactive_graph_human();
        EXPECT_NE(dump.find(fmt::format("  E{:x} @ effect_{}\n    └─ dependencies: (NONE - ORPHAN "
                                        "EFFECT!)\n",
                                        orphan.value, orphan.value)),
                  std::string::npos)
            << dump;
        EXPECT_NE(dump.find(fmt::format("  S{:x}\n    └─ subscribers: (none)\n", s.id().value)),
                  std::string::npos)
            << dump;
        EXPECT_NE(
            dump.find(fmt::format("  S{:x} -> E{:x} (depth: 2)\n", flag.id().value, reader.value)),
            std::string::npos);
        // A signal with no subscribers produces no chain line.
        EXPECT_EQ(dump.find(fmt::format("  S{:x} -> ", s.id().value)), std::string::npos);
        EXPECT_NE(dump.find("Tracking Mode: WriteOnly\n"), std::string::npos);

        // The snapshot's maps are keyed by raw id values, and an unsubscribed signal keeps an
        // empty entry.
        const DependencySnapshot snapshot = export_dependency_graph();
        EXPECT_EQ(snapshot.tracking_mode, "WriteOnly");
        EXPECT_EQ(snapshot.effect_names.at(orphan.value), fmt::format("effect_{}", orphan.value));
        EXPECT_TRUE(snapshot.signal_subscribers.at(s.id().value).empty());
    }).join();
}

TEST_F(DiagnosticsTest, ChainSectionListsAtMostTenChains) {
    struct Case {
        int subscriptions;
        const char* summary;  // nullptr: no summary line
    };
    // With 10 subscriptions the cap is exactly reached and no summary line appears; with 12, two
    // chains are left out and counted in the summary.
    for (const Case& c : {Case{10, nullptr}, Case{12, "  ... and 2 more chains\n"}}) {
        std::string dump;
        std::thread([&] {
            install_quiet_hooks();
            std::vector<RwSignal<int>> signals;
            for (int i = 0; i < c.subscriptions; ++i) {
                signals.push_back(create_signal(i));
                auto s = signals.back();
                create_effect_with_kind([s] { (void)s.get(); });
            }
            dump = format_reactive_graph_human();
        }).join();
        std::size_t chains = 0;
        // Each one-signal-to-one-effect chain prints "(depth: 2)" once, so counting that text
        // counts the listed chains.
        for (std::size_t at = dump.find("(depth: 2)"); at != std::string::npos;
             at = dump.find("(depth: 2)", at + 1)) {
            ++chains;
        }
        // Ten in both cases: the cap holds whether or not more chains exist.
        EXPECT_EQ(chains, 10u) << c.subscriptions;
        EXPECT_EQ(dump.find("more chains") != std::string::npos, c.summary != nullptr);
        if (c.summary) {
            EXPECT_NE(dump.find(c.summary), std::string::npos);
        }
    }
}
