/*
 * Reads this thread's reactive runtime into a `DependencySnapshot` and renders it as a text dump
 * for standard error. `export_dependency_graph` copies the subscriber table, the effect table, the
 * pending count and the top tracking mode into plain ids. `format_reactive_graph_human` takes a
 * fresh snapshot on each call and lists signals, effects and signal-to-effect chains.
 * `dump_reactive_graph_to_stderr` writes that text and flushes at once.
 */
#include "zelkor/zelkor_reactive/diagnostics.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>

#include "zelkor/zelkor_reactive/runtime_state.h"

namespace zelkor::reactive {

DependencySnapshot export_dependency_graph() {
    detail::Runtime& rt = detail::runtime();
    detail::check_queue_free(rt);
    DependencySnapshot snapshot;
    for (const auto& [signal, subscribers] : rt.subscriber_table) {
        // `operator[]` creates the entry even when the subscriber set is empty, so such a signal
        // still appears and prints as "(none)".
        auto& list = snapshot.signal_subscribers[signal.value];
        for (EffectId effect : subscribers) list.push_back(effect.value);
    }
    for (const auto& [effect, data] : rt.effect_table) {
        auto& list = snapshot.effect_dependencies[effect.value];
        for (SignalId signal : data.dependencies) list.push_back(signal.value);
        // Names come from the id alone, so every effect listed here has a name; the "unknown"
        // fallback below only matters for snapshots built elsewhere.
        snapshot.effect_names[effect.value] = fmt::format("effect_{}", effect.value);
    }
    snapshot.pending_count = rt.pending.size();
    snapshot.tracking_mode = std::string(debug(detail::top_mode(rt)));
    snapshot.captured_at = std::chrono::steady_clock::now();
    return snapshot;
}

namespace {

struct Chain {
    std::string text;
    std::size_t depth = 0;
};

// Each subscriber edge becomes one chain of fixed depth 2; for example, signal 26 with effect 3
// gives "S1a -> E3". Since all depths are equal, the stable sort keeps map order: ascending signal
// id, then subscriber order.
std::vector<Chain> analyze_dependency_chains(const DependencySnapshot& snapshot) {
    std::vector<Chain> chains;
    for (const auto& [signal, subscribers] : snapshot.signal_subscribers) {
        for (std::uint64_t effect : subscribers) {
            chains.push_back(Chain{fmt::format("S{:x} -> E{:x}", signal, effect), 2});
        }
    }
    std::stable_sort(chains.begin(), chains.end(),
                     [](const Chain& a, const Chain& b) { return a.depth > b.depth; });
    return chains;
}

// Hex ids with a prefix, comma-separated; for example, {10, 255} with 'S' gives "Sa, Sff". An
// empty list gives "".
std::string join_ids(const std::vector<std::uint64_t>& ids, char prefix) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("{}{:x}", prefix, ids[i]);
    }
    return out;
}

}  // namespace

std::string format_reactive_graph_human() {
    const DependencySnapshot snapshot = export_dependency_graph();
    std::string out;
    out += "\n=== REACTIVE GRAPH DUMP ===\n";
    out += fmt::format("Tracking Mode: {}\n", snapshot.tracking_mode);
    out += fmt::format("Update Queue: {} pending effects\n", snapshot.pending_count);

    out += fmt::format("\nSignals ({}):\n", snapshot.signal_subscribers.size());
    for (const auto& [signal, subscribers] : snapshot.signal_subscribers) {
        out += fmt::format("  S{:x}\n", signal);
        if (subscribers.empty()) {
            out += "    └─ subscribers: (none)\n";
        } else {
            out += fmt::format("    └─ subscribers: [{}]\n", join_ids(subscribers, 'E'));
        }
    }

    out += fmt::format("\nEffects ({}):\n", snapshot.effect_dependencies.size());
    for (const auto& [effect, dependencies] : snapshot.effect_dependencies) {
        auto name = snapshot.effect_names.find(effect);
        out += fmt::format("  E{:x} @ {}\n", effect,
                           name == snapshot.effect_names.end() ? "unknown" : name->second);
        if (dependencies.empty()) {
            out += "    └─ dependencies: (NONE - ORPHAN EFFECT!)\n";
        } else {
            out += fmt::format("    └─ dependencies: [{}]\n", join_ids(dependencies, 'S'));
        }
    }

    out += "\nDependency Chain Analysis:\n";
    const std::vector<Chain> chains = analyze_dependency_chains(snapshot);
    if (chains.empty()) {
        out += "  (no dependency chains found)\n";
    } else {
        // At most ten chains are printed; with 13 chains the last line reads "... and 3 more
        // chains".
        for (std::size_t i = 0; i < chains.size() && i < 10; ++i) {
            out += fmt::format("  {} (depth: {})\n", chains[i].text, chains[i].depth);
        }
        if (chains.size() > 10) {
            out += fmt::format("  ... and {} more chains\n", chains.size() - 10);
        }
    }
    out += "\n=== END REACTIVE GRAPH DUMP ===\n";
    return out;
}

void dump_reactive_graph_to_stderr() {
    // The appended line feed leaves a blank line after the end banner, and the flush keeps the
    // dump from sitting in a buffer if the program then stops.
    const std::string text = format_reactive_graph_human() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace zelkor::reactive
