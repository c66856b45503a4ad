# The install log: its file format and reader are pure code (both builds); the writer behind
# the toolkit's logging calls writes through Windows files.
target_sources(installer_core PRIVATE install_log_format.cpp before_image.cpp)
if(WIN32)
  target_sources(installer PRIVATE install_log_writer.cpp before_image_capture.cpp)
endif()
