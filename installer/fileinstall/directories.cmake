# Directory creation: the walk over a path's levels is pure; making them is Windows.
target_sources(installer_core PRIVATE directory_levels.cpp)
if(WIN32)
  target_sources(installer PRIVATE directories.cpp)
endif()
