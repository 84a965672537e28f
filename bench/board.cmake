lexorb_bench(NAME board_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/board_bench.cpp DEPS tessaglobe_core)
