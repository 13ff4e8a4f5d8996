# What a user installs: the tree that cmake --install makes, with the
# decoder on the installed program's report, and the Debian packages.
add_test(NAME install_tree
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_test.py tree
          ${CMAKE_BINARY_DIR} $<TARGET_FILE:align>)
set_tests_properties(install_tree PROPERTIES TIMEOUT 120)
# Not in the sanitizer build: nobody ships a package of it.
if(NOT ALIGN_SANITIZE)
  add_test(NAME debian_package
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_test.py deb ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_package PROPERTIES TIMEOUT 120)
endif()
