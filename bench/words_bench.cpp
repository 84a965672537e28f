// The word model. The dictionary loads once at start-up from the embedded list; lookups run
// for the current selection after every tile change; letters are drawn for every cell of a new
// board; a played word is scored once.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_words/dictionary.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "game/tessaglobe_words/word_properties.h"
#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/random.h"

namespace {

using tessaglobe::words::Dictionary;
using tessaglobe::words::LetterDistribution;

// Resident and peak resident set of the process, in kilobytes, from /proc/self/status.
std::optional<double> status_kb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

void BM_LoadSowpods(benchmark::State& state) {
    for (auto _ : state) {
        Dictionary dictionary = Dictionary::load_sowpods();
        benchmark::DoNotOptimize(dictionary.trie.node_count());
    }
}
BENCHMARK(BM_LoadSowpods)->Unit(benchmark::kMicrosecond);

// The same list built from its text, as the packer does at build time.
void BM_BuildSowpodsFromText(benchmark::State& state) {
    const auto text = zelkor::assets::require("words/sowpods.txt");
    for (auto _ : state) {
        Dictionary dictionary = Dictionary::load_from_bytes(text);
        benchmark::DoNotOptimize(dictionary.trie.node_count());
    }
}
BENCHMARK(BM_BuildSowpodsFromText)->Unit(benchmark::kMillisecond);

// One load in a fresh process state: how much the resident set grows, the peak it reaches
// while loading, and what the trie's arrays hold once loading is done.
void BM_LoadSowpodsMemory(benchmark::State& state) {
    const double rss_before = status_kb("VmRSS").value_or(0);
    std::optional<Dictionary> dictionary;
    for (auto _ : state) {
        dictionary.emplace(Dictionary::load_sowpods());
    }
    const double rss_after = status_kb("VmRSS").value_or(0);
    state.counters["rss_growth_MB"] = (rss_after - rss_before) / 1024.0;
    state.counters["rss_MB"] = rss_after / 1024.0;
    state.counters["peak_rss_MB"] = status_kb("VmHWM").value_or(0) / 1024.0;
    state.counters["trie_MB"] = static_cast<double>(dictionary->trie.memory_bytes()) / 1048576.0;
    state.counters["nodes"] = static_cast<double>(dictionary->trie.node_count());
}
BENCHMARK(BM_LoadSowpodsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

const Dictionary& sowpods() {
    static const Dictionary dictionary = Dictionary::load_sowpods();
    return dictionary;
}

// What a player's selections look like: short and long words, valid and not, any case.
const std::vector<std::string>& selections() {
    static const std::vector<std::string> words = {
        "QUIZ",          "quiz",    "CAT",        "EAU",      "AAA",
        "XQZT",          "tre",     "BOOKKEEPER", "COOEEING", "OXYPHENBUTAZONE",
        "STRAINERS",     "RETAINS", "ZZZS",       "Qu",       "gro\xC3\x9F",
        "NOTAWORDATALL", "ETAOIN",  "JAZZ",
    };
    return words;
}

void BM_IsValidWordMix(benchmark::State& state) {
    const Dictionary& dictionary = sowpods();
    const auto& words = selections();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.is_valid_word(words[i]));
        i = i + 1 == words.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_IsValidWordMix);

// The longest words walk the most nodes.
void BM_IsValidWordLongest(benchmark::State& state) {
    const Dictionary& dictionary = sowpods();
    const std::string word = "oxyphenbutazone";
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.is_valid_word(word));
    }
}
BENCHMARK(BM_IsValidWordLongest);

void BM_RandomLetter(benchmark::State& state) {
    const LetterDistribution table = LetterDistribution::english();
    auto generator = zelkor::base::Random::from_seed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.random_letter(generator));
    }
}
BENCHMARK(BM_RandomLetter);

// The play road's scoring: base score, properties, breakdown.
void BM_ScoreWord(benchmark::State& state) {
    const LetterDistribution table = LetterDistribution::english();
    const tessaglobe::words::LetterValue value = [&](char32_t c) { return table.letter_value(c); };
    const tessaglobe::words::PropertyCounts counts = {
        {tessaglobe::words::WordProperty::LongWord, 2}};
    for (auto _ : state) {
        const auto properties = tessaglobe::words::detect_properties("BOOKKEEPER", value);
        const auto breakdown = tessaglobe::words::compute_score(
            "BOOKKEEPER", table.word_score("BOOKKEEPER"), properties, counts);
        benchmark::DoNotOptimize(breakdown.total);
    }
}
BENCHMARK(BM_ScoreWord);

}  // namespace
