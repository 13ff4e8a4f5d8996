# The ZIP of a Windows build, with CPack: what cmake/install.cmake installs
# there (the programs, a user's README, the licence, the worked example), in
# a folder align-VERSION-win32 or -win64. Included after cmake/install.cmake.
# (The Debian packages are made from debian/, by scripts/package.sh.)
if(NOT WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME align)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_PACKAGE_FILE_NAME align-${PROJECT_VERSION}-win64)
else()
  set(CPACK_PACKAGE_FILE_NAME align-${PROJECT_VERSION}-win32)
endif()
include(CPack)
