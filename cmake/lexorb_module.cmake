# lexorb_module(NAME <target> [GPU_FRAMES] [DEPS <targets...>] [TEST_DEPS <targets...>]
#               [TEST_ENV <variables...>])
#
# A module is one folder: its *.cpp files (not recursive) form a static library named NAME;
# tests/*_test.cpp, when present, form one test program NAME_tests whose cases CTest runs one
# process each, and once more whole and shuffled (NAME_tests.whole_shuffled). Headers are
# included from the repository root ("zelkor/zelkor_base/log.h"). GPU_FRAMES says the tests
# draw GPU frames: they get the label "gpu".
function(lexorb_module)
    cmake_parse_arguments(M "GPU_FRAMES" "NAME" "DEPS;TEST_DEPS;TEST_ENV" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # An entry point belongs to the executable that the module's CMakeLists adds, not the library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${M_NAME} STATIC ${sources})
        target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
    else()
        add_library(${M_NAME} INTERFACE)
        target_include_directories(${M_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
    endif()

    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    if(tests)
        add_executable(${M_NAME}_tests ${tests})
        target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS}
            GTest::gtest GTest::gtest_main GTest::gmock)
        target_compile_definitions(${M_NAME}_tests PRIVATE
            LEXORB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        # A test program: modules may add sources for test programs alone (the view tree's
        # fresh UI context per case).
        set_target_properties(${M_NAME}_tests PROPERTIES LEXORB_TEST_PROGRAM ON)
        # Tests that draw GPU frames carry the label "gpu": the sanitizer run checks every
        # other test for leaks, and these with leak checking off, because the leak checker's
        # tracer crashes at exit in some of them while the software rasteriser's threads wind
        # down (scripts/test.sh).
        set(labels whole_shuffled)
        if(M_GPU_FRAMES)
            gtest_discover_tests(${M_NAME}_tests
                DISCOVERY_MODE PRE_TEST
                DISCOVERY_TIMEOUT 60
                PROPERTIES ENVIRONMENT "${M_TEST_ENV}" TIMEOUT 300 LABELS gpu)
            list(APPEND labels gpu)
        else()
            gtest_discover_tests(${M_NAME}_tests
                DISCOVERY_MODE PRE_TEST
                DISCOVERY_TIMEOUT 60
                PROPERTIES ENVIRONMENT "${M_TEST_ENV}" TIMEOUT 300)
        endif()
        # The same cases once more, all in one process in a random order: state that one case
        # leaves behind (registries, shortcuts, environment) then breaks another.
        add_test(NAME ${M_NAME}_tests.whole_shuffled COMMAND ${M_NAME}_tests --gtest_shuffle)
        set_tests_properties(${M_NAME}_tests.whole_shuffled PROPERTIES
            ENVIRONMENT "${M_TEST_ENV}" TIMEOUT 600 LABELS "${labels}")
    endif()
endfunction()

