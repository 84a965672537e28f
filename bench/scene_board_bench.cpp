// Board scene figures: building every board mesh and letter node for a fresh board, rebuilding
// after one play, and picking the cell under the pointer.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <string_view>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/board3d/cell_picking.h"
#include "game/tessaglobe_app/board3d/letter_nodes.h"
#include "zelkor/zelkor_base/random.h"

namespace {

using namespace tessaglobe;

// Every iteration frees a whole scene, and by default the allocator hands those pages back to
// the kernel and faults them in again next time: on a loaded virtual machine that page traffic
// costs twenty times the board code itself. Keeping freed memory in the process, as a running
// game does between rebuilds, measures the code. Set LEXORB_BENCH_KEEP_PAGES=0 to see the
// cold figures.
const bool KEEP_PAGES = [] {
    const char* keep = std::getenv("LEXORB_BENCH_KEEP_PAGES");
    if (keep && std::string_view(keep) == "0") return false;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

const app::SymbolAtlas& atlas() {
    static const app::SymbolAtlas a = app::SymbolAtlas::create_letters();
    return a;
}

app::WorldState dealt(const core::Tessaglobe& board) {
    app::WorldState world(board.cells.size());
    auto rng = zelkor::base::Random::from_seed(9);
    world.populate_random_letters(board.cells, words::LetterDistribution::english(), rng);
    return world;
}

// Level 6 is the 492-cell start board, level 10 the 1,212-cell largest New Game size.
void BM_BuildBoardScene(benchmark::State& state) {
    const auto board = core::Tessaglobe::generate(static_cast<std::size_t>(state.range(0)), 1, 1);
    const app::WorldState world = dealt(board);
    const auto material = app::letter_material();
    for (auto _ : state) {
        zelkor::scene3d::SceneGraph scene;
        auto nodes = app::add_board_to_scene(scene, board, world, atlas(), material, 1.25f);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["cells"] = static_cast<double>(board.cells.size());
}
BENCHMARK(BM_BuildBoardScene)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

// What a play costs the scene: the board meshes and the played cells' letters.
void BM_RebuildAfterPlay(benchmark::State& state) {
    const auto board = core::Tessaglobe::generate(6, 1, 1);
    app::WorldState world = dealt(board);
    zelkor::scene3d::SceneGraph scene;
    const auto material = app::letter_material();
    auto nodes = app::add_board_to_scene(scene, board, world, atlas(), material, 1.25f);
    const std::vector<std::size_t> path{40, board.cells[40].neighbors[0],
                                        board.cells[40].neighbors[1]};
    (void)world.apply_play(path);
    for (auto _ : state) {
        app::rebuild_hex_meshes(board, world, scene, nodes.nodes, nodes.token_group_nodes, 1.25f);
        for (const std::size_t cell : path) {
            app::update_cell_symbol(scene, nodes.letter_nodes, atlas(), material, world, board,
                                    cell);
        }
    }
}
BENCHMARK(BM_RebuildAfterPlay)->Unit(benchmark::kMillisecond);

void BM_PickCell(benchmark::State& state) {
    const auto board = core::Tessaglobe::generate(6, 1, 1);
    zelkor::scene3d::SceneGraph scene;
    scene.camera_mut().mode = zelkor::scene3d::camera_mode::Orbit{0.6f, 0.4f, 3.0f, {}};
    float x = 600.0f;
    for (auto _ : state) {
        x = x > 900.0f ? 600.0f : x + 1.0f;
        benchmark::DoNotOptimize(app::pick_cell(scene, board, x, 450.0f, 1500.0f, 900.0f));
    }
}
BENCHMARK(BM_PickCell)->Unit(benchmark::kMicrosecond);

}  // namespace
