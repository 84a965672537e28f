lexorb_bench(NAME renderer_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/renderer_bench.cpp
    DEPS zelkor_draw_gpu zelkor_gpu zelkor_text zelkor_assets)
