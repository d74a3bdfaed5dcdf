# Writes OUTPUT, which CPack reads when it packs: the package's dependencies
# that the package tools cannot find. Those of the format table's libraries
# are in FORMAT_DEPENDS; FONTS prints the packages of the default fonts,
# which the font module opens by their paths.
#   cmake -DFONTS=<vfdconv_font_packages> -DFORMAT_DEPENDS=<file> -DOUTPUT=<file> -P package_depends.cmake
execute_process(COMMAND ${FONTS} OUTPUT_VARIABLE fonts OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${OUTPUT}.new "include(\"${FORMAT_DEPENDS}\")
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS \", \")
endif()
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS \"${fonts}\")
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
