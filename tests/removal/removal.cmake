# The removal program: its pure parts in both builds; the program itself, run as a process on
# logs written through the real toolkit calls, in the Windows build.
add_installer_test(removal_core_test SOURCES removal_core_test.cpp LIBS removal_core)

if(WIN32)
  add_installer_test(removal_program_test
    SOURCES removal_program_test.cpp
    LIBS installer test_support
    DEPENDS instremove selfreg_server selfreg_app)
endif()

if(WIN32)
  add_installer_test(before_image_capture_test
    SOURCES before_image_capture_test.cpp
    LIBS installer test_support)
endif()
