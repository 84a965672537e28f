lexorb_bench(NAME label_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/label_bench.cpp
    DEPS zelkor_label zelkor_theme_context)
