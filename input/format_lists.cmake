# Writes a file from a list of the format table at build time:
#   cmake -DFORMATS=<vfdconv_formats> -DOUTPUT=<file> [-DTEMPLATE=<file.in>] -P format_lists.cmake
# With a template, @MIME_TYPES@, @PACKAGES@ and @READABLE@ in it are replaced; without
# one, the file sets the package's dependencies that the package tools
# cannot find, for CPack to read.
foreach(list mime-types packages opened-packages readable)
  execute_process(COMMAND ${FORMATS} --${list} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(TOUPPER ${list} name)
  string(REPLACE "-" "_" name ${name})
  set(${name} "${value}")
endforeach()
if(TEMPLATE)
  configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
else()
  file(WRITE ${OUTPUT}.new "set(CPACK_DEBIAN_PACKAGE_DEPENDS \"${OPENED_PACKAGES}\")\n")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
endif()
