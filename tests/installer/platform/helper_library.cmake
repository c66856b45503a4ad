if(WIN32)
  # A stand-in library whose six exports answer so that a test sees which export was called
  # and with which arguments.
  add_library(helper_library_fixture SHARED helper_library_fixture.cpp helper_library_fixture.def)
  set_target_properties(helper_library_fixture PROPERTIES PREFIX "")

  add_installer_test(helper_library_test SOURCES helper_library_test.cpp LIBS test_support
                     DEPENDS insthelp helper_library_fixture)
endif()
