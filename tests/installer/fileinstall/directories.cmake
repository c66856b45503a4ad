add_installer_test(directory_levels_test SOURCES directory_levels_test.cpp LIBS installer_core)
if(WIN32)
  add_installer_test(directories_test SOURCES directories_test.cpp LIBS installer test_support
                     DRIVES "e:removable")
endif()
