# Whole installations of the fixture product (samples/product): the real instmain.exe under
# Wine, run through installation-case, which then inspects the machine with machine_snapshot.
include(${CMAKE_SOURCE_DIR}/samples/product/product.cmake)

add_executable(machine_snapshot machine_snapshot.cpp)
target_link_libraries(machine_snapshot PRIVATE installer_core platform_standalone version ole32 uuid)
# Another program holding one of the product's files open (removal-case killed-at held).
add_executable(hold_file hold_file.cpp)
target_link_libraries(hold_file PRIVATE platform_standalone)
# Another program taking its entries out of a settings file (removal-case uninstall).
add_executable(delete_profile_entry delete_profile_entry.cpp)

set(installation_case ${CMAKE_CURRENT_SOURCE_DIR}/installation-case ${CMAKE_BINARY_DIR})
# A fresh machine: every file copied (the split file joined), one shared use counted for each
# line of a shared file, the components registered, the registry file merged, the App Paths
# entry, a committed action for every change in the install log, exit code 6.
add_test(NAME installation_onto_a_fresh_machine COMMAND ${installation_case} nt40 first-run)
# The same product again over the first installation: every file up to date (note 2000, no
# copy), each shared count raised once more per line, the components registered again.
add_test(NAME installation_again_over_the_first
         COMMAND ${installation_case} nt40 first-run second-run)
# Windows NT 3.51, without the new shell: the common files directory is the Windows
# directory, and no App Paths entry is written.
add_test(NAME installation_onto_a_fresh_nt351_machine
         COMMAND ${installation_case} nt351 first-run)
set_tests_properties(installation_onto_a_fresh_machine installation_again_over_the_first
                     installation_onto_a_fresh_nt351_machine PROPERTIES TIMEOUT 300)

# ---- Rollback, killed installer and uninstall, with the real removal program ----
# An older run-time library that "another application" installed before the product: the
# rollback must put its bytes back, the uninstall must keep it.
set(product_build ${CMAKE_BINARY_DIR}/older_product)
set(product_target_prefix older)
set(product_binaries "")
add_product_binary(QLRT32.DLL LIBRARY 1.4.0.9 "Tarn Ridge run-time library")
set(older_product_binaries ${product_binaries})

# The installer that kills itself after the k-th record of its log (kill_after_records.cpp):
# a test build only, the shipped instmain.exe has no such hook.
add_executable(instmain_killed_after WIN32 ${CMAKE_SOURCE_DIR}/installer/driver/instmain.cpp
                                           kill_after_records.cpp)
target_link_libraries(instmain_killed_after PRIVATE installer)
set_target_properties(instmain_killed_after PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${CMAKE_BINARY_DIR}/bin)

# removal-case: the machine printed before an installation and after the removal program
# (bin/instremove.exe) took it away again must be the same. Before each installation an older
# QLRT32.DLL with a shared count of 1 belongs to "another application"; --older puts older
# private files of a previous installation at the destination.
set(removal_case ${CMAKE_CURRENT_SOURCE_DIR}/removal-case ${CMAKE_BINARY_DIR})
set(removal_tests "")
# Rollback after a failure (5), an abort (4) and a user's quit (3), each early, in the middle
# and late in the copy phase; the installer starts the removal program itself. A quit from the
# copy dialog's Cancel is declined once (the copying goes on) and then confirmed.
#   name | exit code | how the run ends there
set(rollback_cases
    "cancel_at_the_first_file|5|--older QUILLORA.EXE --cancel-at-replace"
    "cancel_in_the_middle|5|--older README.TXT --cancel-at-replace"
    "cancel_late|5|--older Samples/BROCHURE.QLD --cancel-at-replace"
    "abort_at_the_first_file|4|--older README.TXT --missing QUILLORA.EXE"
    "abort_at_the_replaced_shared_file|4|--older README.TXT --missing QLRT32.DLL"
    "abort_late|4|--older README.TXT --missing BROCHURE.QLD"
    "quit_at_disk_2|3|--removable --missing QLDICT.2"
    "quit_at_disk_3|3|--removable --older README.TXT --missing QLDICT.3"
    "quit_back_at_disk_1|3|--removable --older README.TXT --missing LETTER.QLT"
    "quit_at_the_copy_dialog|3|--older README.TXT --exit-at README.TXT --exit-at LETTER.QLT")
foreach(rollback_case ${rollback_cases})
  string(REPLACE "|" ";" fields "${rollback_case}")
  list(GET fields 0 name)
  list(GET fields 1 code)
  list(GET fields 2 options)
  separate_arguments(options UNIX_COMMAND "${options}")
  add_test(NAME removal_rollback_${name} COMMAND ${removal_case} rollback ${code} ${options})
  list(APPEND removal_tests removal_rollback_${name})
endforeach()
# The installer killed just after its k-th log record, for every k of a whole installation
# (with an older README.TXT and QLRT32.DLL to put back), in six slices that run in parallel
# (later kill points take longer: the installation runs further); the last goes on until the
# installation finishes.
foreach(slice "1 30" "31 60" "61 90" "91 130" "131 170" "171 end")
  separate_arguments(range UNIX_COMMAND "${slice}")
  list(GET range 0 from)
  add_test(NAME removal_after_a_kill_from_record_${from} COMMAND ${removal_case} killed ${range})
  list(APPEND removal_tests removal_after_a_kill_from_record_${from})
endforeach()
# The installer killed between two logging calls, where what it is making on the way lies on
# the disk: in the middle of copying a large file, in the middle of joining a large split file
# in the temporary directory, and with the question about a destination held open by another
# program on the screen.
foreach(moment big-copy split-join held)
  add_test(NAME removal_after_a_kill_at_${moment} COMMAND ${removal_case} killed-at ${moment})
  list(APPEND removal_tests removal_after_a_kill_at_${moment})
endforeach()
# Uninstall after a success, with a second product sharing two libraries.
add_test(NAME removal_uninstall_keeps_what_others_use COMMAND ${removal_case} uninstall)
list(APPEND removal_tests removal_uninstall_keeps_what_others_use)
set_tests_properties(${removal_tests} PROPERTIES TIMEOUT 600)
