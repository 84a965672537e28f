/*
 * Times the command layer's hot paths: building the standard registry, looking a chord up in it,
 * building and looking up together as one key press does, naming key codes, parsing binding text,
 * and parsing operation strings of assorted shapes and lengths, plus fetching the universal
 * descriptor catalogue. Every case builds its own inputs, and no state is shared between them.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"

namespace zc = zelkor::canvas;

// The shell builds a fresh standard registry for every Command-chord key press.
static void BM_StandardRegistryBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto registry = zc::CommandRegistry::with_standard_commands();
        benchmark::DoNotOptimize(registry);
    }
}
BENCHMARK(BM_StandardRegistryBuild);

static void BM_CommandForKey(benchmark::State& state) {
    auto registry = zc::CommandRegistry::with_standard_commands();
    // One chord the standard registry answers and one it does not, so each iteration times both a
    // hit and a miss.
    zc::KeyBinding hit{.key = zc::KeyCode::KeyZ, .shift = true, .cmd = true};
    zc::KeyBinding miss{.key = zc::KeyCode::KeyK, .cmd = true};
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.command_for_key(hit));
        benchmark::DoNotOptimize(registry.command_for_key(miss));
    }
    // Two lookups an iteration, so the items rate counts each.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CommandForKey);

// Build and look up, as one key press does.
static void BM_KeyPressLookup(benchmark::State& state) {
    for (auto _ : state) {
        // Uses the overload that takes a key and its modifiers apart, on a freshly built registry.
        auto id = zc::CommandRegistry::with_standard_commands().command_for_key(
            zc::KeyCode::KeyQ, zc::Modifiers{.cmd = true});
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_KeyPressLookup);

static void BM_KeyCodeFromName(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zc::key_code_from_name("ArrowLeft"));
        benchmark::DoNotOptimize(zc::key_code_from_name("NoSuchKey"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeyCodeFromName);

static void BM_ParseKeyBinding(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zc::parse_key_binding("Shift+Cmd+KeyZ"));
    }
}
BENCHMARK(BM_ParseKeyBinding);

// BENCHMARK_CAPTURE passes each text below as `text`, covering a bare name, a path, a signed
// index, a fraction and a name no operation has.
static void BM_ParseSemOp(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zc::parse_semop_string(text));
    }
}
BENCHMARK_CAPTURE(BM_ParseSemOp, copy, "copy");
BENCHMARK_CAPTURE(BM_ParseSemOp, zelkshot, "zelkshot:/tmp/capture.zip");
BENCHMARK_CAPTURE(BM_ParseSemOp, select_index, "select_index:+42");
BENCHMARK_CAPTURE(BM_ParseSemOp, scroll_to, "scroll_to:0.75");
BENCHMARK_CAPTURE(BM_ParseSemOp, unknown, "frobnicate:1");

static void BM_ParseSemOpLongArgument(benchmark::State& state) {
    // Arguments of 1024 and 1048576 'a' characters; the byte rate counts the whole string, prefix
    // included, so 1034 bytes an iteration at the shorter size.
    std::string text = "set_value:" + std::string(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(zc::parse_semop_string(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSemOpLongArgument)->Arg(1 << 10)->Arg(1 << 20);

static void BM_UniversalCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zc::universal_semop_descriptors());
    }
}
BENCHMARK(BM_UniversalCatalogue);
