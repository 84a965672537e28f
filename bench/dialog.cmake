lexorb_bench(NAME dialog_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialog_bench.cpp
    DEPS zelkor_dialog zelkor_label zelkor_theme_context)
