lexorb_bench(NAME rules_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rules_bench.cpp
    DEPS tessaglobe_rules)
