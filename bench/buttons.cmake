lexorb_bench(NAME buttons_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/buttons_bench.cpp
    DEPS zelkor_button_core zelkor_containers zelkor_theme_context)
