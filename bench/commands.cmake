lexorb_bench(NAME commands_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/commands_bench.cpp
    DEPS zelkor_commands zelkor_semops)
