# Installation and the Debian package: the programs, their manual pages, the README with its
# pictures, and the licence.
include(GNUInstallDirs)

set(GLYPHCRAFT_PROGRAMS glyphcraft pinfont lqfont printview)
set(GLYPHCRAFT_INSTALLED_PROGRAMS "")
foreach(program IN LISTS GLYPHCRAFT_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND GLYPHCRAFT_INSTALLED_PROGRAMS ${program})
    set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
    if(EXISTS ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      message(WARNING "${program} has no manual page man/${program}.1")
    endif()
  endif()
endforeach()
# printview's CUPS backend, where the scheduler looks for backends whatever the prefix: the
# folder CUPS itself names, else lib/cups/backend under the prefix. Mode 0755, not 0700: the
# scheduler runs a backend that others may not run as root, and one they may as its own
# unprivileged user (lp); this one only reads the job and writes into its folder, which needs no
# more than that user.
if(TARGET printview_backend)
  find_package(PkgConfig QUIET)
  set(cups_serverbin "")
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(cups_serverbin cups cups_serverbin)
  endif()
  if(NOT cups_serverbin)
    find_program(GLYPHCRAFT_CUPS_CONFIG cups-config)
    if(GLYPHCRAFT_CUPS_CONFIG)
      execute_process(COMMAND ${GLYPHCRAFT_CUPS_CONFIG} --serverbin OUTPUT_VARIABLE cups_serverbin
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(cups_serverbin)
    set(backend_folder ${cups_serverbin}/backend)
  else()
    set(backend_folder ${CMAKE_INSTALL_LIBDIR}/cups/backend)
  endif()
  set(GLYPHCRAFT_CUPS_BACKEND_DIR ${backend_folder}
      CACHE PATH "The folder CUPS runs its backends from, for printview's")
  install(TARGETS printview_backend RUNTIME DESTINATION ${GLYPHCRAFT_CUPS_BACKEND_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)
endif()

# The pages of glyphcraft's commands (glyphcraft-convert(1) for glyphcraft convert).
if(TARGET glyphcraft)
  file(GLOB command_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/glyphcraft-*.1)
  install(FILES ${command_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The installed README is read beside its pictures, away from any build folder: the programs
# are called by name, and every picture it shows is installed with it under the same path.
set(readme_source ${PROJECT_SOURCE_DIR}/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme_source})
file(READ ${readme_source} readme)
string(REGEX REPLACE "(^|[^A-Za-z0-9_./-])build/([a-z])" "\\1\\2" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/README.md "${readme}")
install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${readme}")
foreach(picture IN LISTS pictures)
  string(REGEX REPLACE "^!\\[[^]]*\\]\\(([^) ]+).*$" "\\1" path "${picture}")
  if(path MATCHES "^[a-z]+:")
    continue()
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/${path})
    get_filename_component(folder ${path} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${path} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder})
  else()
    message(WARNING "README.md shows ${path}, which is missing")
  endif()
endforeach()

# The licence, with the origin of the built-in PC font, in the form Debian reads.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Tells the tests that an install is worth checking.
set(GLYPHCRAFT_INSTALL_RULES ON)

# The package's changelog names the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^glyphcraft \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with \"${changelog_head}\"; "
                      "its first entry must be for version ${PROJECT_VERSION}")
endif()

set(GLYPHCRAFT_MAINTAINER "Glyphcraft developers <maintainers@glyphcraft.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphcraft)
set(CPACK_PACKAGE_VENDOR "The Glyphcraft developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GLYPHCRAFT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character designers for dot-matrix printers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Glyphcraft designs the characters of dot-matrix printers one at a time, as\n"
       "a grid of dots in an 80x25 terminal, sends them to the printer as download\n"
       "characters or bit images, prints samples, and saves and loads fonts as files.\n"
       "pinfont holds the normal (Epson FX, IBM Proprinter), two-pass letter-quality\n"
       "and sideways editors; lqfont designs Epson LQ-1500 download characters;\n"
       "glyphcraft is the menu that starts them; printview draws what a printer\n"
       "would print from the bytes sent to it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLYPHCRAFT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps knows the libraries the programs really link; without it, the usual ones.
find_program(GLYPHCRAFT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(GLYPHCRAFT_FILE file)
# libsixel and FreeType are loaded when first used (a terminal that shows sixel pictures, an
# outline font read), so dpkg-shlibdeps does not see them; they are what the graphics mode and
# the font import are for, so the package depends on them (at the versions dpkg-shlibdeps
# named while the programs linked them), and CPack adds what dpkg-shlibdeps finds.
set(GLYPHCRAFT_LOADED_DEPENDS "libsixel1 (>= 1.10.3), libfreetype6 (>= 2.2.1)")
if(GLYPHCRAFT_DPKG_SHLIBDEPS AND GLYPHCRAFT_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS ${GLYPHCRAFT_LOADED_DEPENDS})
else()
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
         "libc6, libstdc++6, libncursesw6, libtinfo6, libpng16-16 | libpng16-16t64, zlib1g, "
         ${GLYPHCRAFT_LOADED_DEPENDS})
endif()
# libcups is loaded only when a cups: destination is printed on, and the WOFF2 encoder only
# when a web font is written, so dpkg-shlibdeps sees neither: what most installs want, but not
# all need.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2 | libcups2t64, libwoff1")
# After CPack has installed into its staging folder: what Debian asks of a package beyond a
# plain install (compressed manual pages and changelog, no unneeded sections in the programs).
find_program(GLYPHCRAFT_GZIP gzip REQUIRED)
set(CPACK_GLYPHCRAFT_GZIP ${GLYPHCRAFT_GZIP})
set(CPACK_GLYPHCRAFT_STRIP ${CMAKE_STRIP})
set(CPACK_GLYPHCRAFT_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set(CPACK_GLYPHCRAFT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_GLYPHCRAFT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_GLYPHCRAFT_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_GLYPHCRAFT_PROGRAMS ${GLYPHCRAFT_INSTALLED_PROGRAMS})
if(TARGET printview_backend)
  set(CPACK_GLYPHCRAFT_BACKEND ${GLYPHCRAFT_CUPS_BACKEND_DIR}/printview)
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStage.cmake)
include(CPack)
