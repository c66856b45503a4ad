if(WIN32)
  target_sources(installer PRIVATE toolkit_shell.cpp toolkit_registration.cpp toolkit_process.cpp
                                   toolkit_system.cpp toolkit_long_path.cpp)
endif()
