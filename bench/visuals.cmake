lexorb_bench(NAME visuals_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/visuals_bench.cpp
    DEPS zelkor_visuals)
