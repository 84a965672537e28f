// Text measurement costs that layout and painting pay every frame: a label measured through
// the layout cache (hit and miss) and a long paragraph wrapped at a width limit.
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using zelkor::canvas::SHARED_FONT_SYSTEM;
using zelkor::canvas::TextMetrics;

// A 20-character label that differs per index, so that each measurement misses the cache.
std::string label(std::uint64_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "Score label %08llu", static_cast<unsigned long long>(i));
    return text;
}

void BM_MeasureLabelCacheHit(benchmark::State& state) {
    TextMetrics metrics(SHARED_FONT_SYSTEM());
    const std::string text = label(42);
    metrics.measure_text(text, std::nullopt, 14, 1.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(metrics.measure_text(text, std::nullopt, 14, 1.5f));
    }
}
BENCHMARK(BM_MeasureLabelCacheHit);

void BM_MeasureLabelCacheMiss(benchmark::State& state) {
    TextMetrics metrics(SHARED_FONT_SYSTEM());
    std::uint64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = label(i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(metrics.measure_text(text, std::nullopt, 14, 1.5f));
    }
}
BENCHMARK(BM_MeasureLabelCacheMiss);

std::string paragraph(std::size_t length) {
    const std::string words =
        "Select a chain of neighbouring tiles on the globe to spell a word, then play it to "
        "score its letters, its length and its properties; locked tiles earn tokens. ";
    std::string text;
    while (text.size() < length) text += words;
    text.resize(length);
    return text;
}

void BM_WrapParagraph2000At400(benchmark::State& state) {
    auto fonts = SHARED_FONT_SYSTEM();
    const std::string text = paragraph(2000);
    const auto attrs = zelkor::canvas::FontAttrs::from_spec(zelkor::canvas::BODY_FONT_NORMAL());
    std::size_t lines = 0;
    for (auto _ : state) {
        auto layout = TextMetrics::perform_layout_with_attrs(*fonts, text, 400.0f, attrs, 14, 1.5f);
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapParagraph2000At400)->Unit(benchmark::kMicrosecond);

}  // namespace
