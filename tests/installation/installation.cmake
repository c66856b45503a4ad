# Whole installations of the fixture product (samples/product): the real instmain.exe under
# Wine, run through installation-case, which then inspects the machine with machine_snapshot.
include(${CMAKE_SOURCE_DIR}/samples/product/product.cmake)

add_executable(machine_snapshot machine_snapshot.cpp)
target_link_libraries(machine_snapshot PRIVATE installer_core version)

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
