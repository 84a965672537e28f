lexorb_bench(NAME words_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/words_bench.cpp DEPS tessaglobe_words)
