# Debian's hardening flags, as dpkg-buildflags gives them to every package of the archive:
# fortified string functions, the stack protector, format-string checks, and a read-only
# relocation table bound at start-up. The build type keeps choosing the optimisation and the
# debug information, so -O and -g are left out of what dpkg-buildflags says.
find_program(GLYPHCRAFT_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT GLYPHCRAFT_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "GLYPHCRAFT_HARDENING needs dpkg-buildflags: apt-get install dpkg-dev")
endif()

function(glyphcraft_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${GLYPHCRAFT_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g[0-9]*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

glyphcraft_buildflags(CPPFLAGS GLYPHCRAFT_HARDENING_CPPFLAGS)
glyphcraft_buildflags(CXXFLAGS GLYPHCRAFT_HARDENING_CXXFLAGS)
glyphcraft_buildflags(LDFLAGS GLYPHCRAFT_HARDENING_LDFLAGS)
if(NOT "-D_FORTIFY_SOURCE=2" IN_LIST GLYPHCRAFT_HARDENING_CPPFLAGS
   AND NOT "-D_FORTIFY_SOURCE=3" IN_LIST GLYPHCRAFT_HARDENING_CPPFLAGS)
  message(FATAL_ERROR "dpkg-buildflags gave no _FORTIFY_SOURCE: ${GLYPHCRAFT_HARDENING_CPPFLAGS}")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  message(WARNING "_FORTIFY_SOURCE needs optimisation: a Debug build is not hardened fully")
endif()
add_compile_options(${GLYPHCRAFT_HARDENING_CPPFLAGS} ${GLYPHCRAFT_HARDENING_CXXFLAGS})
add_link_options(${GLYPHCRAFT_HARDENING_LDFLAGS})
list(JOIN GLYPHCRAFT_HARDENING_CPPFLAGS " " shown_cppflags)
list(JOIN GLYPHCRAFT_HARDENING_CXXFLAGS " " shown_cxxflags)
list(JOIN GLYPHCRAFT_HARDENING_LDFLAGS " " shown_ldflags)
message(STATUS "Hardening: ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}")
