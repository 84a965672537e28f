lexorb_bench(NAME scene_board_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_board_bench.cpp DEPS tessaglobe_board3d)
