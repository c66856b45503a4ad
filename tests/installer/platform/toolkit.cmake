if(WIN32)
  # Fixtures of the toolkit tests, built into fixtures/ of this build directory where the tests
  # find them: servers that register themselves or fail to, and a program that leaves a marker.
  set(toolkit_fixtures toolkit_fixture_registers toolkit_fixture_register_fails
                       toolkit_fixture_no_register toolkit_fixture_marker)
  add_library(toolkit_fixture_registers SHARED fixtures/registers_itself.cpp
                                               fixtures/registers_itself.def)
  target_link_libraries(toolkit_fixture_registers PRIVATE ole32 advapi32)
  add_library(toolkit_fixture_register_fails SHARED fixtures/register_fails.cpp
                                                    fixtures/registers_itself.def)
  add_library(toolkit_fixture_no_register SHARED fixtures/no_register_entry.cpp
                                                 fixtures/no_register_entry.def)
  add_executable(toolkit_fixture_marker fixtures/write_marker.cpp)
  set_target_properties(${toolkit_fixtures} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)

  # The platform answers under each Windows version the installer meets; the other cases do
  # not depend on the version and run under each as well.
  foreach(winver nt40 nt351 win95)
    add_installer_test(toolkit_system_${winver}_test
      SOURCES toolkit_system_test.cpp
      LIBS installer test_support
      WINVER ${winver}
      DRIVES "e:own=3g" "f:full")
  endforeach()

  add_installer_test(toolkit_shell_test
    SOURCES toolkit_shell_test.cpp
    LIBS installer test_support
    DEPENDS ${toolkit_fixtures})
endif()
