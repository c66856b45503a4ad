if(WIN32)
  target_sources(installer PRIVATE install_log_writer.cpp)
endif()
