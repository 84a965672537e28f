lexorb_bench(NAME structural_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/structural_bench.cpp
    DEPS zelkor_containers zelkor_view_tree)
