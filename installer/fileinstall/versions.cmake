# Version reading and comparison: the version record and its texts are plain values; reading a
# file's version asks Windows.
target_sources(installer_core PRIVATE version_record.cpp)
if(WIN32)
  target_sources(installer PRIVATE file_version.cpp)
endif()
