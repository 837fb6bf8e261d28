# Run by CPack on its staging folder before it builds the .deb: a plain install keeps its
# manual pages readable as they are, a Debian package ships them compressed, with a compressed
# changelog, and with programs stripped of the sections that only the linker wanted.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/${CPACK_GLYPHCRAFT_BINDIR}")
  message(FATAL_ERROR "No programs staged under ${root}")
endif()

# gzip -9n: the best compression, and no name or time stamp, so the same page gives the same
# bytes on every build.
function(glyphcraft_gzip source target)
  execute_process(COMMAND ${CPACK_GLYPHCRAFT_GZIP} -9n -c "${source}"
                  OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed (${status})")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB pages "${root}/${CPACK_GLYPHCRAFT_MANDIR}/man*/*.[1-9]")
foreach(page IN LISTS pages)
  glyphcraft_gzip("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()

glyphcraft_gzip("${CPACK_GLYPHCRAFT_CHANGELOG}" "${root}/${CPACK_GLYPHCRAFT_DOCDIR}/changelog.gz")

set(stripped "")
foreach(program IN LISTS CPACK_GLYPHCRAFT_PROGRAMS)
  list(APPEND stripped "${root}/${CPACK_GLYPHCRAFT_BINDIR}/${program}")
endforeach()
# printview's CUPS backend, in the scheduler's folder rather than under the prefix.
if(CPACK_GLYPHCRAFT_BACKEND)
  if(IS_ABSOLUTE "${CPACK_GLYPHCRAFT_BACKEND}")
    list(APPEND stripped "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_GLYPHCRAFT_BACKEND}")
  else()
    list(APPEND stripped "${root}/${CPACK_GLYPHCRAFT_BACKEND}")
  endif()
endif()
foreach(file IN LISTS stripped)
  execute_process(COMMAND ${CPACK_GLYPHCRAFT_STRIP} --remove-section=.comment
                          --remove-section=.note --strip-unneeded "${file}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${file} failed (${status})")
  endif()
endforeach()
