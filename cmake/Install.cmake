# Installation and the Debian package: the programs, their manual pages and the README.
include(GNUInstallDirs)

foreach(program pinfont lqfont glyphcraft printview)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/man/pinfont.1 ${PROJECT_SOURCE_DIR}/man/lqfont.1
              ${PROJECT_SOURCE_DIR}/man/glyphcraft.1 ${PROJECT_SOURCE_DIR}/man/printview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Tells the tests that an install is worth checking.
set(GLYPHCRAFT_INSTALL_RULES ON)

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
       "glyphcraft is the menu that starts them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLYPHCRAFT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps knows the libraries the programs really link; without it, the usual ones.
find_program(GLYPHCRAFT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GLYPHCRAFT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libncursesw6, libtinfo6, libpng16-16 | libpng16-16t64, libsixel1")
endif()
include(CPack)
