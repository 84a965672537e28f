#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A snapshot of this thread's reactive graph and its human-readable dump: what a developer
// gets on standard error when the cycle guard stops the program.
namespace zelkor::reactive {

struct DependencySnapshot {
    std::string tracking_mode = "Tracked";
    std::chrono::steady_clock::time_point captured_at{};
    // Every registered effect, with the signal ids it depends on.
    std::map<std::uint64_t, std::vector<std::uint64_t>> effect_dependencies;
    // Every signal that ever had a subscriber, with the effect ids subscribed now.
    std::map<std::uint64_t, std::vector<std::uint64_t>> signal_subscribers;
    std::map<std::uint64_t, std::string> effect_names;  // "effect_{}"
    std::size_t pending_count = 0;
};

DependencySnapshot export_dependency_graph();
std::string format_reactive_graph_human();
void dump_reactive_graph_to_stderr();

}  // namespace zelkor::reactive
