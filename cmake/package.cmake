# Packages, with CPack: on Linux two Debian packages, align (program,
# decoder, manual page, README) and align-dbg (the debug file); on Windows
# a ZIP of align.exe and the README. Included after cmake/install.cmake.
set(CPACK_PACKAGE_NAME align)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The align developers <align@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME align-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME align-${PROJECT_VERSION}-win32)
  endif()
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program symbols)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME align)
set(CPACK_DEBIAN_SYMBOLS_PACKAGE_NAME align-dbg)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SYMBOLS_PACKAGE_SECTION debug)
# The decoder is a Python script around binutils' addr2line; the mingw-w64
# ones decode the Windows builds' reports.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "python3, binutils")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "align-dbg, binutils-mingw-w64-i686, binutils-mingw-w64-x86-64")
set(CPACK_DEBIAN_SYMBOLS_PACKAGE_DEPENDS "align (= ${PROJECT_VERSION})")
# A package's description: its first line is the summary.
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "cost of aligning two strings under a cost model
align reads a cost model and two strings from standard input, fills an
alignment table by dynamic programming and prints one number. align-decode
names the routines and source lines of its failure reports.")
set(CPACK_COMPONENT_SYMBOLS_DESCRIPTION "debug information of align
Lets align-decode and addr2line name the routines and source lines of the
addresses in the failure reports of align.")

# The architecture is the program's: dpkg's own for a native build, the
# target's for a cross build, whose libraries dpkg-shlibdeps cannot see.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  else()
    message(WARNING "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
else()
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
