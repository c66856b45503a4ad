# GoogleTest from Debian's sources, built with the same compiler and flags as the project.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(BUILD_TESTING)
  if(WIN32)
    # Ahead of GoogleTest's own headers: its settings for the win32 thread model.
    include_directories(BEFORE ${CMAKE_SOURCE_DIR}/tests/support/gtest_port)
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    # Its own code is not held to our warning level.
    target_compile_options(${gtest_target} PRIVATE -Wno-error)
  endforeach()
  include(GoogleTest)
endif()

# add_installer_test(NAME SOURCES ... LIBS ... [WINVER nt40|nt351|win95] [DRIVES "e:cdrom ..."])
#
# One GoogleTest program; every test case in it becomes its own CTest test, so cases run in
# any order and in parallel. In the Windows build each case runs under Wine in a private copy
# of the test prefix (tests/support/wine-run), with the Windows version and the extra drives
# asked for here.
function(add_installer_test name)
  cmake_parse_arguments(T "" "WINVER" "SOURCES;LIBS;DRIVES;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(WIN32)
    set(env "")
    set(winver nt40)
    if(T_WINVER)
      set(winver ${T_WINVER})
    endif()
    list(APPEND env "WINTEST_WINVER=${winver}")
    if(T_DRIVES)
      list(JOIN T_DRIVES " " drives)
      list(APPEND env "WINTEST_DRIVES=${drives}")
    endif()
    list(APPEND env "WINTEST_BIN=${CMAKE_BINARY_DIR}")
    # The settings reach wine-run through env(1) in front of it: gtest_discover_tests would
    # split a list of several variables given as ENVIRONMENT into separate properties.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
                 env ${env} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300
    TEST_PREFIX "${name}.")
endfunction()

# add_fuzz_test(TARGET TEST NAME SOURCES ... CORPUS DIR SECONDS N)
#
# A parser under libFuzzer (native clang build only), run for N seconds by every test run on a
# copy of its committed corpus (cmake/run_fuzzer.cmake). Its sources are compiled again here
# so that they carry the fuzzer's coverage instrumentation, optimised even in the Debug build:
# the fuzzer then tries many more inputs in its time. Excluded from a quick local run with
# ctest -LE fuzz.
function(add_fuzz_test target)
  cmake_parse_arguments(FUZZ "" "TEST;CORPUS;SECONDS" "SOURCES" ${ARGN})
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(${target} ${FUZZ_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -O2)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_test(NAME ${FUZZ_TEST}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> -DCORPUS=${FUZZ_CORPUS}
                   -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${target}_run -DSECONDS=${FUZZ_SECONDS}
                   -P ${CMAKE_SOURCE_DIR}/cmake/run_fuzzer.cmake)
  math(EXPR timeout "${FUZZ_SECONDS} * 3 + 60")
  set_tests_properties(${FUZZ_TEST} PROPERTIES TIMEOUT ${timeout} LABELS fuzz)
endfunction()
