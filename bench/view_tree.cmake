lexorb_bench(NAME view_tree_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/view_tree_bench.cpp
    DEPS zelkor_view_tree)
