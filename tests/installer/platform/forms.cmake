if(WIN32)
  add_installer_test(forms_test SOURCES forms_test.cpp LIBS installer test_support)
endif()
