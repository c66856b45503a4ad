if(WIN32)
  target_sources(installer PRIVATE toolkit_placeholder.cpp)
endif()
