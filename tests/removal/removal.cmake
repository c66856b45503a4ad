# The removal program: its pure parts in both builds; the program itself, run as a process on
# logs written through the real toolkit calls, in the Windows build.
add_installer_test(removal_core_test SOURCES removal_core_test.cpp LIBS removal_core)

if(WIN32)
  # The removal program that kills itself after its k-th record: a test build only.
  add_executable(instremove_killed_after WIN32 fixtures/instremove_killed_after.cpp)
  target_link_libraries(instremove_killed_after PRIVATE removal_program)
  set_target_properties(instremove_killed_after PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                           ${CMAKE_CURRENT_BINARY_DIR}/fixtures)

  add_installer_test(removal_program_test
    SOURCES removal_program_test.cpp
    LIBS registry_test_support
    DEPENDS instremove instremove_killed_after selfreg_server selfreg_app demo_clireg32_exe)
endif()

if(WIN32)
  add_installer_test(before_image_capture_test
    SOURCES before_image_capture_test.cpp
    LIBS installer test_support)
endif()

# The install log as the removal program reads it, and the plans made from it, under libFuzzer
# for half a minute.
add_fuzz_test(install_log_fuzz TEST removal_install_log_fuzz
              SOURCES install_log_fuzz.cpp
                      ${CMAKE_SOURCE_DIR}/installer/platform/install_log_format.cpp
                      ${CMAKE_SOURCE_DIR}/installer/platform/before_image.cpp
                      ${CMAKE_SOURCE_DIR}/installer/platform/content_digest.cpp
                      ${CMAKE_SOURCE_DIR}/removal/removal_plan.cpp
                      ${CMAKE_SOURCE_DIR}/removal/removal_texts.cpp
                      ${CMAKE_SOURCE_DIR}/removal/log_trust.cpp
                      ${CMAKE_SOURCE_DIR}/installer/text/path_text.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/install_log_corpus SECONDS 30)

# The command line, read and as the installer writes it, under libFuzzer for half a minute.
add_fuzz_test(removal_command_line_fuzz TEST removal_command_line_fuzz
              SOURCES removal_command_line_fuzz.cpp
                      ${CMAKE_SOURCE_DIR}/removal/removal_command_line.cpp
                      ${CMAKE_SOURCE_DIR}/installer/installlog/removal_command_text.cpp
                      ${CMAKE_SOURCE_DIR}/installer/text/quote_path.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/command_line_corpus SECONDS 30)
