# Install rules. Every program goes through align_install_program(TARGET),
# a program of another folder too (after this file is included), so that it
# lands in the tree, the Debian package and the ZIPs alike; every manual page
# in doc/ (NAME.1, or NAME.1.in with the version filled in) is installed.
#
# On Linux: the programs, stripped, with their debug information in
# lib/debug/.build-id/NN/REST.debug (where binutils looks for /usr, and the
# decoder for any prefix; ALIGN_SPLIT_DEBUG=OFF installs them as built, for
# a packager's own stripping), the report decoder with the report's form
# (share/align/align_report.py), the manual pages, and in share/doc/align
# the README, the licence, the news and the worked example.
# On Windows: the programs as built (the decoder reads their debug
# information there), a user's README, the licence and the worked example,
# side by side as the ZIP holds them.
include(GNUInstallDirs)

if(WIN32)
  function(align_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT program)
  endfunction()
  align_install_program(align)
  # Text files with Windows' line ends.
  configure_file(doc/windows-readme.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION . COMPONENT program)
  install(FILES examples/worked-example.txt DESTINATION examples COMPONENT program)
  return()
endif()

option(ALIGN_SPLIT_DEBUG "Install the programs stripped, their debug information apart" ON)
# Not multiarch: the folder in which the debug tools look.
set(ALIGN_DEBUG_DESTINATION lib/debug)

function(align_install_program target)
  # The split and the debuggers find the debug file by the build ID.
  target_link_options(${target} PRIVATE -Wl,--build-id)
  if(NOT ALIGN_SPLIT_DEBUG)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    return()
  endif()
  set(split ${CMAKE_BINARY_DIR}/stripped/${target})
  add_custom_command(
    OUTPUT ${split}/${target}
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DPROGRAM=$<TARGET_FILE:${target}>
            -DOUTPUT_DIR=${split} -P ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake
    COMMENT "Stripping ${target}, its debug information apart")
  add_custom_target(${target}_split ALL DEPENDS ${split}/${target})
  install(PROGRAMS ${split}/${target} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(DIRECTORY ${split}/debug/ DESTINATION ${ALIGN_DEBUG_DESTINATION} COMPONENT symbols)
endfunction()

align_install_program(align)
install(PROGRAMS tools/align-decode.py DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME align-decode COMPONENT program)
# The report's form, which the decoder reads from share/align beside it.
install(FILES tools/align_report.py DESTINATION ${CMAKE_INSTALL_DATADIR}/align COMPONENT program)

file(GLOB ALIGN_MANUAL_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.1 ${PROJECT_SOURCE_DIR}/doc/*.1.in)
foreach(page ${ALIGN_MANUAL_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${name} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
endforeach()

install(FILES README.md LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES examples/worked-example.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT program)
