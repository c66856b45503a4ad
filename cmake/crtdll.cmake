# Links every Windows binary against crtdll.dll, the C run-time that every Windows NT has
# (msvcrt.dll is missing from a stock Windows NT 3.51, and Windows NT 4.0's first copy lacks
# functions the compiler's own libraries call). The compiler's built-in link recipe names
# msvcrt; a copy of it with that one library swapped is given to every link as a specs file.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs OUTPUT_VARIABLE compiler_specs
                RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0 OR NOT compiler_specs MATCHES "-lmsvcrt")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -dumpspecs gave no link recipe naming msvcrt")
endif()
string(REPLACE "-lmsvcrt" "-lcrtdll" crtdll_specs "${compiler_specs}")
set(CRTDLL_SPECS_FILE ${CMAKE_BINARY_DIR}/crtdll.specs)
file(WRITE ${CRTDLL_SPECS_FILE} "${crtdll_specs}")
add_link_options(-specs=${CRTDLL_SPECS_FILE})
# The compiler's headers then declare only what crtdll.dll has.
add_compile_definitions(__CRTDLL__)

# The few names the compiler's static libraries want that Windows NT 3.51 spells otherwise or
# lacks (see runtime_compat.c), linked as objects rather than an archive: the libraries that
# want them come later in the link.
add_library(runtime_compat OBJECT ${CMAKE_SOURCE_DIR}/installer/platform/runtime_compat.c)
link_libraries(runtime_compat)
