lexorb_bench(NAME reactive_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reactive_bench.cpp DEPS zelkor_reactive)
