# A Debian package of the installed tree; its dependencies come from the
# shared libraries the programs use, and from the format table for the
# libraries the readers open by name and the default fonts' packages, which
# the package tools cannot see.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vfdconv)
set(CPACK_PACKAGE_VENDOR "The vfdconv developers")
# The package's maintainer; a distribution or a fork sets its own.
set(VFDCONV_MAINTAINER "The vfdconv developers <developers@vfdconv.org>" CACHE STRING
    "Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT "${VFDCONV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a picture into the C array of a 140x16 VFD module")
set(CPACK_PACKAGE_DESCRIPTION "vfdconv lights the 140 x 16 dots of a vacuum fluorescent display module from a
picture and writes the 280 display bytes as a C array definition for firmware.
It has one window with a preview of the dots, and a command line for builds.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(VFDCONV_FORMAT_DEPENDS ${CMAKE_BINARY_DIR}/packaging/format_depends.cmake)
add_custom_command(OUTPUT ${VFDCONV_FORMAT_DEPENDS}
  COMMAND ${CMAKE_COMMAND} -DFORMATS=$<TARGET_FILE:vfdconv_formats> -DOUTPUT=${VFDCONV_FORMAT_DEPENDS}
          -P ${VFDCONV_FORMAT_LISTS}
  DEPENDS vfdconv_formats ${VFDCONV_FORMAT_LISTS} VERBATIM)
add_custom_target(vfdconv_format_depends ALL DEPENDS ${VFDCONV_FORMAT_DEPENDS})
set(VFDCONV_PACKAGE_DEPENDS ${CMAKE_BINARY_DIR}/packaging/package_depends.cmake)
add_custom_command(OUTPUT ${VFDCONV_PACKAGE_DEPENDS}
  COMMAND ${CMAKE_COMMAND} -DFONTS=$<TARGET_FILE:vfdconv_font_packages> -DFORMAT_DEPENDS=${VFDCONV_FORMAT_DEPENDS}
          -DOUTPUT=${VFDCONV_PACKAGE_DEPENDS} -P ${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake
  DEPENDS vfdconv_font_packages ${VFDCONV_FORMAT_DEPENDS} ${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake VERBATIM)
add_custom_target(vfdconv_package_depends ALL DEPENDS ${VFDCONV_PACKAGE_DEPENDS})
# CPack reads it when it packs, after the build wrote it.
set(CPACK_PROJECT_CONFIG_FILE ${VFDCONV_PACKAGE_DEPENDS})
set(CPACK_STRIP_FILES ON)
include(CPack)
