lexorb_bench(NAME game_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game_bench.cpp
    DEPS tessaglobe_content zelkor_app zelkor_draw_gpu zelkor_gpu
         zelkor_theme_context zelkor_containers)
add_dependencies(game_bench lexorb)
target_compile_definitions(game_bench PRIVATE LEXORB_GAME_PATH="$<TARGET_FILE:lexorb>")
add_dependencies(game_bench zelkor_shell_demo)
target_compile_definitions(game_bench PRIVATE
    ZELKOR_SHELL_DEMO_PATH="$<TARGET_FILE:zelkor_shell_demo>")
