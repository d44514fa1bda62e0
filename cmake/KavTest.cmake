# kav_test(<name> SOURCES ... LIBS ... [LABELS ...]): one GoogleTest binary, its cases discovered as CTest tests.
include(GoogleTest)

function(kav_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} stage PkgConfig::SDL2_TOOLS GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The test framework's header is compiled once (kav_test_framework, declared by tests/) and
  # reused by every test binary: it is the largest part of each test file's compile.
  target_precompile_headers(${name} REUSE_FROM kav_test_framework)
  # The environment goes through `cmake -E env` as the binary's launcher: a list-valued
  # ENVIRONMENT property does not survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;KAV_ASSETS=${KAV_ASSET_DIR};KAV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KAV_BINARY_DIR=${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}")
endfunction()
