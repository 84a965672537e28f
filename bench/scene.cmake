lexorb_bench(NAME scene_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_bench.cpp
    DEPS zelkor_scene3d_renderer zelkor_scene3d zelkor_draw_gpu zelkor_gpu tessaglobe_core)
