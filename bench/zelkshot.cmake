lexorb_bench(NAME zelkshot_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zelkshot_bench.cpp
    DEPS zelkor_zelkshot zelkor_app_kit zelkor_gpu zelkor_draw_gpu zelkor_containers)
