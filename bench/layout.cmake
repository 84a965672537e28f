lexorb_bench(NAME layout_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_bench.cpp
    DEPS zelkor_view_tree)
