# Install rules. On Linux: the program stripped, with its debug information
# in bin/.debug/align.debug behind a GNU debuglink (where binutils looks
# beside any installed binary, whatever the prefix), the report decoder
# beside the program, the manual page and the README. On Windows: align.exe
# as built (the decoder reads its debug information there) and the README,
# side by side, as the ZIP holds them.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS align RUNTIME DESTINATION . COMPONENT program)
  install(FILES README.md DESTINATION . COMPONENT program)
  return()
endif()

configure_file(doc/align.1.in ${CMAKE_CURRENT_BINARY_DIR}/align.1 @ONLY)

# objcopy moves no code, so the stripped program's report addresses are
# those of the debug file. The debuglink holds the file's name and checksum.
set(ALIGN_SPLIT_DIR ${CMAKE_CURRENT_BINARY_DIR}/split)
set(ALIGN_DEBUG_FILE ${ALIGN_SPLIT_DIR}/align.debug)
add_custom_command(
  OUTPUT ${ALIGN_SPLIT_DIR}/align ${ALIGN_DEBUG_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ALIGN_SPLIT_DIR}
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:align> ${ALIGN_DEBUG_FILE}
  COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${ALIGN_DEBUG_FILE}
          $<TARGET_FILE:align> ${ALIGN_SPLIT_DIR}/align
  DEPENDS align
  COMMENT "Stripping align, its debug information apart")
add_custom_target(align_split ALL DEPENDS ${ALIGN_SPLIT_DIR}/align ${ALIGN_DEBUG_FILE})

install(PROGRAMS ${ALIGN_SPLIT_DIR}/align DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(PROGRAMS tools/align-decode.py DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME align-decode COMPONENT program)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/align.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES ${ALIGN_DEBUG_FILE} DESTINATION ${CMAKE_INSTALL_BINDIR}/.debug COMPONENT symbols)
