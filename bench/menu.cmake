lexorb_bench(NAME menu_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_bench.cpp
    DEPS zelkor_menu zelkor_view_tree zelkor_text)
