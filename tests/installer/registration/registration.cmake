add_installer_test(remote_server_value_test SOURCES remote_server_value_test.cpp
                   LIBS installer_core)

# The product's registry files are read from the source tree: through drive Z: under Wine.
add_installer_test(reg_file_test SOURCES reg_file_test.cpp LIBS installer_core)
if(WIN32)
  set(reg_file_source_tree "Z:${CMAKE_SOURCE_DIR}")
else()
  set(reg_file_source_tree "${CMAKE_SOURCE_DIR}")
endif()
target_compile_definitions(reg_file_test PRIVATE
                           REG_FILE_TEST_SOURCE_TREE="${reg_file_source_tree}")

# The registry file reader under libFuzzer, for half a minute.
add_fuzz_test(reg_file_fuzz TEST registration_reg_file_fuzz
              SOURCES reg_file_fuzz.cpp ${CMAKE_SOURCE_DIR}/installer/registration/reg_file.cpp
                      ${CMAKE_SOURCE_DIR}/installer/text/path_text.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/reg_file_corpus SECONDS 30)
# The values of "Remote" and "Protocol" keys under libFuzzer, for half a minute.
add_fuzz_test(remote_server_value_fuzz TEST registration_remote_server_value_fuzz
              SOURCES remote_server_value_fuzz.cpp
                      ${CMAKE_SOURCE_DIR}/installer/registration/remote_server_value.cpp
                      ${CMAKE_SOURCE_DIR}/installer/setupinfo/file_line.cpp
                      ${CMAKE_SOURCE_DIR}/installer/setupinfo/version_record.cpp
                      ${CMAKE_SOURCE_DIR}/installer/text/path_text.cpp
                      ${CMAKE_SOURCE_DIR}/installer/text/number_text.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/remote_server_value_corpus SECONDS 30)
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
    # The demo's stand-in for the remote-registration tool receives the command line for real.
  add_installer_test(remote_server_test SOURCES remote_server_test.cpp
                     LIBS registry_test_support DEPENDS demo_clireg32_exe)
  add_installer_test(reg_file_merge_test SOURCES reg_file_merge_test.cpp
                     LIBS registry_test_support DEPENDS instremove)
endif()

if(WIN32)
  # The remote server dialog answered from a response file in a whole installation.
  set(remote_case ${CMAKE_CURRENT_SOURCE_DIR}/remote-case ${CMAKE_BINARY_DIR}
                  $<TARGET_FILE:demo_clireg32_exe>)
  set(remote_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/remote)
  foreach(winver nt40 nt351)
    add_test(NAME instmain_remote_server_dialog_answered_unattended_on_${winver}
             COMMAND ${remote_case} ${winver} ${remote_fixture}/typed.response 6
                     "dialog: frmRemoteServerDetails -> cmdOK"
                     "] The network address 'tarnsrv\" /u \"C:\\OTHER.VBR' cannot be used."
                     "RemoteRegister"
                     "Quillora Rirovoz Setup was completed successfully.")
    set_tests_properties(instmain_remote_server_dialog_answered_unattended_on_${winver}
                         PROPERTIES TIMEOUT 300)
  endforeach()
  add_test(NAME instmain_remote_server_dialog_exit_unattended
           COMMAND ${remote_case} nt40 ${remote_fixture}/exit.response 3
                   "dialog: frmRemoteServerDetails -> cmdCancel"
                   "] Are you sure you want to Exit? -> Yes")
  set_tests_properties(instmain_remote_server_dialog_exit_unattended PROPERTIES TIMEOUT 300)
endif()
