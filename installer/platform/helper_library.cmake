if(WIN32)
  target_sources(installer PRIVATE helper_library.cpp)
endif()
