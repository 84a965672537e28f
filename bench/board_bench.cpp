// Board generation and queries. Generation runs at start-up and for every new game (levels 4 to
// 10); the queries run inside mouse handling, at most once per pointer move.
#include <benchmark/benchmark.h>

#include "game/tessaglobe_core/icosphere.h"
#include "game/tessaglobe_core/neighbor_search.h"
#include "game/tessaglobe_core/tessaglobe.h"

namespace {

using tessaglobe::core::Tessaglobe;
namespace detail = tessaglobe::core::detail;

void BM_Generate(benchmark::State& state) {
    const auto level = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Tessaglobe board = Tessaglobe::generate(level, 1.0f, 1.0f);
        benchmark::DoNotOptimize(board.cells.data());
    }
    state.counters["cells"] = static_cast<double>(detail::vertex_count(level));
}
BENCHMARK(BM_Generate)->Arg(4)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

// The subdivision alone (positions and lattice triangles, no cells).
void BM_Subdivide(benchmark::State& state) {
    const auto level = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto sphere = detail::subdivide_icosahedron(level);
        benchmark::DoNotOptimize(sphere.vertices.data());
    }
}
BENCHMARK(BM_Subdivide)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

// The neighbour search alone: the sweep that generation uses against the all-pairs rule.
void BM_LinkNeighbors(benchmark::State& state) {
    const auto level = static_cast<std::size_t>(state.range(0));
    const auto search =
        state.range(1) == 0 ? detail::NeighborSearch::Sweep : detail::NeighborSearch::AllPairs;
    const Tessaglobe board = Tessaglobe::generate(level, 1.0f, 1.0f);
    std::vector<tessaglobe::core::Cell> cells = board.cells;
    for (auto _ : state) {
        detail::link_neighbors(cells, board.radius, search);
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetLabel(state.range(1) == 0 ? "sweep" : "all pairs");
}
BENCHMARK(BM_LinkNeighbors)
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Queries(benchmark::State& state) {
    const Tessaglobe board = Tessaglobe::generate(10, 1.0f, 1.0f);
    const std::size_t far = board.cells.size() - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.bfs_distance(0, far));
        benchmark::DoNotOptimize(board.great_circle(0, 500).size());
        benchmark::DoNotOptimize(board.halo(0, 15).size());
        benchmark::DoNotOptimize(board.sorted_neighbors(500).size());
    }
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMicrosecond);

}  // namespace
