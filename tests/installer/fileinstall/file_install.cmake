# The copy engine. Its decisions are plain values, tested in both builds; the copying is
# tested under Wine with real files, real faults where Wine makes them and the services seam
# for the rest.
add_installer_test(copy_decisions_test SOURCES copy_decisions_test.cpp LIBS installer_core)

if(WIN32)
  add_installer_test(file_install_test SOURCES file_install_test.cpp
                     LIBS installer test_support DEPENDS ${version_fixtures})
  add_installer_test(copy_faults_test SOURCES copy_faults_test.cpp
                     LIBS installer test_support DRIVES "f:removable" "x:full")
  # The copy dialog under both systems.
  foreach(winver nt40 nt351)
    add_installer_test(copy_dialog_${winver}_test SOURCES copy_dialog_test.cpp
                       LIBS installer test_support WINVER ${winver})
  endforeach()
  add_installer_test(file_install_win95_test SOURCES file_install_win95_test.cpp
                     LIBS installer test_support WINVER win95)
endif()
