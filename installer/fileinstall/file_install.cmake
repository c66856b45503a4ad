# The copy engine: its decisions are plain values; the copying itself is Windows.
target_sources(installer_core PRIVATE copy_decisions.cpp)
if(WIN32)
  target_sources(installer PRIVATE file_install.cpp copy_steps.cpp copy_source.cpp
                                   copy_assembly.cpp copy_one_file.cpp)
endif()
