# Reading versions, tested against real files under Wine.
if(WIN32)
  # Version fixtures: tiny libraries and programs whose version resources carry the given file
  # and product versions (four numbers separated by commas), or none when no versions are
  # given. Built into version_fixtures/ of this build directory, where the test finds them.
  set(version_fixture_sources ${CMAKE_CURRENT_SOURCE_DIR}/../fixtures/versions)
  set(version_fixtures "")
  function(add_version_fixture name kind)
    cmake_parse_arguments(F "" "FILE_VERSION;PRODUCT_VERSION" "" ${ARGN})
    set(sources "")
    if(kind STREQUAL "PROGRAM")
      list(APPEND sources ${version_fixture_sources}/fixture_program.cpp)
      set(FIXTURE_FILE_TYPE VFT_APP)
    else()
      list(APPEND sources ${version_fixture_sources}/fixture_library.cpp)
      set(FIXTURE_FILE_TYPE VFT_DLL)
    endif()
    if(F_FILE_VERSION)
      set(FIXTURE_FILE_VERSION ${F_FILE_VERSION})
      set(FIXTURE_PRODUCT_VERSION ${F_PRODUCT_VERSION})
      configure_file(${version_fixture_sources}/version_resource.rc.in
                     ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
      list(APPEND sources ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    endif()
    if(kind STREQUAL "PROGRAM")
      add_executable(${name} ${sources})
    else()
      add_library(${name} SHARED ${sources})
    endif()
    set_target_properties(${name} PROPERTIES
      PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/version_fixtures)
    set(version_fixtures ${version_fixtures} ${name} PARENT_SCOPE)
  endfunction()

  add_version_fixture(version_1_2_3_4 LIBRARY FILE_VERSION "1,2,3,4" PRODUCT_VERSION "1,2,3,4")
  add_version_fixture(version_2_0_0_0 PROGRAM FILE_VERSION "2,0,0,0" PRODUCT_VERSION "2,0,0,0")
  add_version_fixture(version_file_and_product LIBRARY
                      FILE_VERSION "3,1,0,7" PRODUCT_VERSION "9,8,7,6")
  add_version_fixture(version_high_parts LIBRARY
                      FILE_VERSION "1,40000,32768,65535" PRODUCT_VERSION "1,40000,32768,65535")
  add_version_fixture(version_none LIBRARY)
  # For the helper library's IsFile1Older, beside the ones above.
  add_version_fixture(version_1_2_3_5 LIBRARY FILE_VERSION "1,2,3,5" PRODUCT_VERSION "1,2,3,5")
  add_version_fixture(version_1_1_9_9 LIBRARY FILE_VERSION "1,1,9,9" PRODUCT_VERSION "1,1,9,9")
  add_version_fixture(version_10_0_0_0 LIBRARY FILE_VERSION "10,0,0,0" PRODUCT_VERSION "10,0,0,0")
  add_version_fixture(version_product_1_2_3_4 LIBRARY
                      FILE_VERSION "7,0,0,0" PRODUCT_VERSION "1,2,3,4")

  add_installer_test(file_version_test SOURCES file_version_test.cpp
                     LIBS installer test_support
                     DEPENDS ${version_fixtures})
endif()
