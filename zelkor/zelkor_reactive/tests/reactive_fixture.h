#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "zelkor/zelkor_reactive/reactive.h"

// Installs recording view hooks, as the view bridge does at start-up, so that writes and
// passes are legal and what reaches the view layer can be checked.
struct HookLog {
    std::vector<zelkor::reactive::SignalId> reads;
    std::vector<zelkor::reactive::SignalId> queued;
    int view_updates = 0;
    std::vector<std::optional<std::uint64_t>> structural_queued;
    std::vector<std::optional<std::uint64_t>> structural_completed;
};

inline void install_hooks(HookLog& log) {
    using namespace zelkor::reactive;
    set_track_read_hook([&log](SignalId id) { log.reads.push_back(id); });
    set_queue_updates_hook([&log](SignalId id) { log.queued.push_back(id); });
    set_process_view_updates_hook([&log] { ++log.view_updates; });
    set_structural_effect_queued_callback(
        [&log](std::optional<std::uint64_t> txn) { log.structural_queued.push_back(txn); });
    set_structural_effect_completed_callback(
        [&log](std::optional<std::uint64_t> txn) { log.structural_completed.push_back(txn); });
}

inline void install_quiet_hooks() {
    using namespace zelkor::reactive;
    set_track_read_hook([](SignalId) {});
    set_queue_updates_hook([](SignalId) {});
    set_process_view_updates_hook([] {});
    set_structural_effect_queued_callback([](std::optional<std::uint64_t>) {});
    set_structural_effect_completed_callback([](std::optional<std::uint64_t>) {});
}

// Exact diagnostic output is checked by sending the child's standard error to a file.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline std::string temp_path(const char* name) {
    // The same in the parent and in the re-executed child, and distinct per test.
    return ::testing::TempDir() + "zelkor_reactive_" + name + ".txt";
}

class ReactiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Death tests re-run the test in a fresh process: the runtime's ids and once-decided
        // switches start from scratch there, and no other thread's state is forked along.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        install_hooks(hooks);
    }
    HookLog hooks;
};
