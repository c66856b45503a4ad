if(WIN32)
  add_installer_test(shared_files_test SOURCES shared_files_test.cpp LIBS registry_test_support)
endif()
