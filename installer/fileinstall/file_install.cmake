if(WIN32)
  target_sources(installer PRIVATE file_install.cpp)
endif()
