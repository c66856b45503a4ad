add_installer_test(path_check_text_test SOURCES path_check_text_test.cpp LIBS installer_core)
if(WIN32)
  add_installer_test(path_checks_test SOURCES path_checks_test.cpp LIBS installer test_support
                     DRIVES "e:removable" "f:cdrom")
endif()
