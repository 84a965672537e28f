lexorb_bench(NAME shell_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_bench.cpp
    DEPS zelkor_app zelkor_platform)
add_dependencies(shell_bench zelkor_shell_demo)
target_compile_definitions(shell_bench PRIVATE
    ZELKOR_SHELL_DEMO_PATH="$<TARGET_FILE:zelkor_shell_demo>")
