lexorb_bench(NAME theme_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/theme_bench.cpp
    DEPS zelkor_themes zelkor_tintora zelkor_theme zelkor_reactive)
