add_installer_test(remote_server_value_test SOURCES remote_server_value_test.cpp
                   LIBS installer_core)
if(WIN32)
  # A DLL and a program that really register themselves under HKEY_CLASSES_ROOT (and take it
  # back), built into fixtures/ of the build tree, where the whole-installation tests find
  # them too.
  add_library(selfreg_server SHARED fixtures/selfreg_server.cpp fixtures/selfreg_server.def)
  add_executable(selfreg_app fixtures/selfreg_app.cpp)
  set_target_properties(selfreg_server selfreg_app PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fixtures)

  add_installer_test(registration_test SOURCES registration_test.cpp
                     LIBS registry_test_support DEPENDS selfreg_server selfreg_app)
  add_installer_test(remote_server_test SOURCES remote_server_test.cpp LIBS installer test_support)
endif()
