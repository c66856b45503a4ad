# add_product_binary(FILE_NAME PROGRAM|LIBRARY VERSION DESCRIPTION [SOURCES file...])
#
# One program or library of a product, built under its file name into
# ${product_build}/binaries/, with the version (four numbers separated by dots) and the
# description in its version resource. The version of a file line that installs it must be
# the same. Without SOURCES it is a program or library that does nothing when run or loaded.
# The caller sets product_build (the product's folder in the build tree) and may set
# product_target_prefix (default "product"), which begins the target's name; the targets
# made are appended to product_binaries in the caller's scope.
set(product_binary_sources ${CMAKE_CURRENT_LIST_DIR}/binaries)
function(add_product_binary file_name kind version description)
  cmake_parse_arguments(B "" "" "SOURCES" ${ARGN})
  if(NOT product_target_prefix)
    set(product_target_prefix product)
  endif()
  if(NOT B_SOURCES)
    if(kind STREQUAL "PROGRAM")
      set(B_SOURCES ${product_binary_sources}/product_program.cpp)
    else()
      set(B_SOURCES ${product_binary_sources}/product_library.cpp)
    endif()
  endif()
  string(TOLOWER "${product_target_prefix}_${file_name}" target)
  string(MAKE_C_IDENTIFIER ${target} target)
  get_filename_component(stem ${file_name} NAME_WLE)
  get_filename_component(extension ${file_name} LAST_EXT)
  set(PRODUCT_FILE_NAME ${file_name})
  set(PRODUCT_FILE_DESCRIPTION ${description})
  set(PRODUCT_FILE_VERSION ${version})
  string(REPLACE "." "," PRODUCT_FILE_VERSION_COMMAS ${version})
  if(kind STREQUAL "PROGRAM")
    set(PRODUCT_FILE_TYPE VFT_APP)
  else()
    set(PRODUCT_FILE_TYPE VFT_DLL)
  endif()
  configure_file(${product_binary_sources}/product_version.rc.in
                 ${product_build}/resources/${target}.rc @ONLY)
  if(kind STREQUAL "PROGRAM")
    add_executable(${target} ${B_SOURCES} ${product_build}/resources/${target}.rc)
  else()
    add_library(${target} SHARED ${B_SOURCES} ${product_build}/resources/${target}.rc)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${extension}
    RUNTIME_OUTPUT_DIRECTORY ${product_build}/binaries
    ARCHIVE_OUTPUT_DIRECTORY ${product_build}/import)
  set(product_binaries ${product_binaries} ${target} PARENT_SCOPE)
endfunction()

