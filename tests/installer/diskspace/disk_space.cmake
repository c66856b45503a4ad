add_installer_test(drive_table_test SOURCES drive_table_test.cpp disk_space_rows_test.cpp
                   LIBS installer_core)
if(WIN32)
  add_installer_test(disk_space_test SOURCES disk_space_test.cpp LIBS installer test_support
                     DRIVES "e:own=64m" "f:own=32m" "g:own=48m" "x:full")
  foreach(winver nt40 nt351)
    add_installer_test(disk_space_form_${winver}_test SOURCES disk_space_form_test.cpp
                       LIBS installer test_support WINVER ${winver})
  endforeach()
endif()
