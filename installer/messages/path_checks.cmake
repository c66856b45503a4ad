# Path validation and drive readiness: the text rules are pure; the checks ask Windows.
target_sources(installer_core PRIVATE path_check_text.cpp)
if(WIN32)
  target_sources(installer PRIVATE path_checks.cpp)
endif()
