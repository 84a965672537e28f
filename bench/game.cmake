lexorb_bench(NAME game_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game_bench.cpp
    DEPS tessaglobe_content tessaglobe_app zelkor_app zelkor_renderer zelkor_gpu
         zelkor_theme_context zelkor_containers)
