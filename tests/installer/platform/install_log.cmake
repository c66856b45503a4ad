# The install log's format and reader: pure code, run in both builds.
add_installer_test(install_log_format_test SOURCES install_log_format_test.cpp LIBS installer_core)
add_installer_test(content_digest_test SOURCES content_digest_test.cpp LIBS installer_core)

if(WIN32)
  # A writer of our own that the kill test stops with TerminateProcess while it logs.
  add_executable(log_writer_child fixtures/log_writer_child.cpp)
  target_link_libraries(log_writer_child PRIVATE installer)
  set_target_properties(log_writer_child PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)

  add_installer_test(install_log_writer_test
    SOURCES install_log_writer_test.cpp
    LIBS installer test_support
    DRIVES "f:full"
    DEPENDS log_writer_child)
endif()
