# The fixture product, Quillora Rirovoz 4.0, laid out in the build tree as a setup disk:
# product/disk/ holds SETUP.LST (made by mklst from product.mklst) and the source files it
# names; product/generated/ the whole files that the build makes (the dictionary that is split
# over three disks). The whole-installation tests install it (tests/installation).
#
# The source files: the texts, templates, documents and the registry file in files/; the
# programs and libraries below, each with its version resource; and the self-registering
# server and program of the registration tests (targets selfreg_server and selfreg_app).
# Besides what the file lines name, the disk carries what the product's own steps copy:
# readme.exe, and the automaker merge files Dir1\trautomk.app (Windows NT 3.51) and
# Dir2\trautomk.app (later versions).
set(product_sources ${CMAKE_CURRENT_LIST_DIR})
set(product_build ${CMAKE_BINARY_DIR}/product)
set(product_binaries "")

include(${product_sources}/product_binary.cmake)

add_product_binary(QUILLORA.EXE PROGRAM 4.0.0.512 "Quillora Rirovoz")
add_product_binary(QLCORE.DLL LIBRARY 4.0.0.512 "Quillora Rirovoz core")
add_product_binary(QLSPELL.DLL LIBRARY 2.1.0.7 "Quillora Rirovoz spelling tools")
add_product_binary(QLRT32.DLL LIBRARY 1.5.0.3 "Tarn Ridge run-time library")
add_product_binary(QLSYS32.DLL LIBRARY 1.0.0.1 "Tarn Ridge system services")
add_product_binary(QLSHARE.DLL LIBRARY 1.2.0.0 "Tarn Ridge shared components")
add_product_binary(QLPUB.DLL LIBRARY 4.0.0.512 "Quillora Rirovoz publishing engine")
add_product_binary(QLPERS.DLL LIBRARY 4.0.0.512 "Personal Quillora Rirovoz documents engine")
add_product_binary(ZAZUZ.EXE PROGRAM 1.0.0.3 "Zazuz Izor Udu")
# Copied by the product's own settings step, not by a file line.
add_product_binary(readme.exe PROGRAM 4.0.0.512 "Quillora Rirovoz read me")

file(GLOB product_files CONFIGURE_DEPENDS ${product_sources}/files/*)
set(product_inputs ${product_files})
foreach(target ${product_binaries} selfreg_server selfreg_app)
  list(APPEND product_inputs $<TARGET_FILE:${target}>)
endforeach()

# mklst lays the disk out from the product's description and its files, gathered in one folder
# (product/files/); the dictionary is made whole in product/generated/.
set(product_gathered ${product_build}/files)
add_custom_command(
  OUTPUT ${product_build}/disk/SETUP.LST
  BYPRODUCTS ${product_build}/generated/QLDICT.DAT
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${product_build}/disk ${product_gathered}
  COMMAND bash ${product_sources}/make-dictionary ${product_build}/generated/QLDICT.DAT
  COMMAND ${CMAKE_COMMAND} -E make_directory ${product_gathered}
  COMMAND ${CMAKE_COMMAND} -E copy ${product_inputs} ${product_build}/generated/QLDICT.DAT
          ${product_gathered}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${product_sources}/Dir1 ${product_gathered}/Dir1
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${product_sources}/Dir2 ${product_gathered}/Dir2
  COMMAND ${MKLST_HOST} --one-folder ${product_sources}/product.mklst ${product_gathered}
          ${product_build}/disk
  DEPENDS ${product_sources}/product.mklst ${product_sources}/make-dictionary ${product_files}
          ${product_sources}/Dir1/trautomk.app ${product_sources}/Dir2/trautomk.app
          ${product_binaries} selfreg_server selfreg_app host_mklst ${MKLST_HOST}
  COMMENT "Laying out the fixture product on its setup disk with mklst"
  VERBATIM)
add_custom_target(fixture_product ALL DEPENDS ${product_build}/disk/SETUP.LST)
