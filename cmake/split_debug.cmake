# Splits a linked program into the program to install, stripped, and its
# debug information, named by its build ID as Debian and binutils keep it:
# OUTPUT_DIR/PROGRAM_NAME and OUTPUT_DIR/debug/.build-id/NN/REST.debug.
# objcopy moves no code, so the stripped program's report addresses are
# those of the debug file; its GNU debuglink holds the debug file's name and
# checksum. The debug sections stay uncompressed: LLVM 14's objcopy leaves
# a word of each compressed section's header unset, and so the file would
# differ from build to build.
#   cmake -DOBJCOPY=... -DPROGRAM=... -DOUTPUT_DIR=... -P split_debug.cmake
get_filename_component(name ${PROGRAM} NAME)
set(note ${OUTPUT_DIR}/build-id.note)
file(REMOVE_RECURSE ${OUTPUT_DIR}/debug)
file(MAKE_DIRECTORY ${OUTPUT_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

# The note: name size, description size and type (4 bytes each), the name
# "GNU" and its zero, then the build ID's bytes.
run(${OBJCOPY} -O binary --only-section=.note.gnu.build-id ${PROGRAM} ${note})
file(READ ${note} note_hex HEX)
string(SUBSTRING "${note_hex}" 32 -1 build_id)
string(LENGTH "${build_id}" id_digits)
if(id_digits LESS 4)
  message(FATAL_ERROR "${PROGRAM} has no build ID (it is linked with -Wl,--build-id)")
endif()
string(SUBSTRING "${build_id}" 0 2 id_head)
string(SUBSTRING "${build_id}" 2 -1 id_rest)

set(debug_file ${OUTPUT_DIR}/debug/.build-id/${id_head}/${id_rest}.debug)
get_filename_component(debug_dir ${debug_file} DIRECTORY)
file(MAKE_DIRECTORY ${debug_dir})
run(${OBJCOPY} --only-keep-debug ${PROGRAM} ${debug_file})
run(${OBJCOPY} --strip-all --remove-section=.comment --add-gnu-debuglink=${debug_file}
    ${PROGRAM} ${OUTPUT_DIR}/${name})
