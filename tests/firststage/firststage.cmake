# End-to-end tests of setup.exe under Wine (firststage-case): a setup disk made for each case
# with a stand-in for instmain.exe that writes down what it was handed.
add_executable(instmain_stand_in instmain_stand_in.cpp)
target_link_libraries(instmain_stand_in PRIVATE installer_core platform_standalone)

set(firststage_case ${CMAKE_CURRENT_SOURCE_DIR}/firststage-case ${CMAKE_BINARY_DIR})
foreach(case refused_on_windows_95 missing_setup_lst missing_installer missing_removal_program
             setup_lst_cannot_be_written_in_the_windows_directory bad_command_lines
             arguments_passed_through_quoted an_existing_setup_lst_comes_back
             unattended_replay_passes_the_response_file
             quit_at_welcome_leaves_nothing_in_temp quit_at_program_group_leaves_nothing_in_temp
             recording_passes_the_record_file removal_program_copied_only_when_newer
             temporary_directory_on_a_full_drive temporary_directory_missing exit_code_handed_on
             staging_folder_is_private)
  add_test(NAME firststage.${case} COMMAND ${firststage_case} ${case})
  set_tests_properties(firststage.${case} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()

# The first stage's decisions: its options, the installer's command line read back by the
# installer's own tokenizer, and which copy of the removal program stays.
add_installer_test(firststage_test SOURCES first_stage_test.cpp LIBS firststage_core)
