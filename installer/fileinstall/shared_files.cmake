if(WIN32)
  target_sources(installer PRIVATE shared_files.cpp)
endif()
