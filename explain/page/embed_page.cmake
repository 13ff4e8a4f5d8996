# Writes the C++ source of align-explain's page (explain/html_page.h) from
# this folder: page.html with page.css at @PAGE_STYLE@ and page.js (the
# drawing, which the live page shares) with page_static.js (its start) at
# @PAGE_SCRIPT@, cut at @PAGE_DATA@, where the program writes the
# explanation's data, into PAGE_START and PAGE_END, each as the bytes of
# its file, whatever they are. Run at build time, by the host's CMake:
#   cmake -DPAGE_FOLDER=explain/page -DOUTPUT=page_text.cpp -P embed_page.cmake
foreach(part html css js)
  file(READ "${PAGE_FOLDER}/page.${part}" ${part})
endforeach()
file(READ "${PAGE_FOLDER}/page_static.js" start_script)
string(APPEND js "${start_script}")

# Nothing in the style or the script may end its element early.
string(TOLOWER "${css}" lower)
if(lower MATCHES "</style")
  message(FATAL_ERROR "page.css holds </style, which would end the page's style")
endif()
string(TOLOWER "${js}" lower)
if(lower MATCHES "</script|<!--")
  message(FATAL_ERROR "page.js or page_static.js holds </script or <!--, which would end the page's script")
endif()

foreach(marker PAGE_STYLE PAGE_SCRIPT PAGE_DATA)
  string(FIND "${html}" "@${marker}@" at)
  if(at LESS 0)
    message(FATAL_ERROR "page.html has no @${marker}@")
  endif()
endforeach()
string(REPLACE "@PAGE_STYLE@" "${css}" html "${html}")
string(REPLACE "@PAGE_SCRIPT@" "${js}" html "${html}")
string(FIND "${html}" "@PAGE_DATA@" at)
string(SUBSTRING "${html}" 0 ${at} start)
math(EXPR after "${at} + 11")
string(SUBSTRING "${html}" ${after} -1 end)

# A C++ string literal of the text's bytes, 32 a line, each as \xHH.
function(literal text variable)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(lines "")
  foreach(from RANGE 0 ${length} 64)
    string(SUBSTRING "${hex}" ${from} 64 piece)
    if(piece STREQUAL "")
      break()
    endif()
    string(REGEX REPLACE "(..)" "\\\\x\\1" piece "${piece}")
    string(APPEND lines "    \"${piece}\"\n")
  endforeach()
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
literal("${start}" start_literal)
literal("${end}" end_literal)

file(WRITE "${OUTPUT}" "// Made by explain/page/embed_page.cmake from explain/page/: edit those files.
#include \"html_page.h\"

namespace align::explain {

const char* const PAGE_START =
${start_literal}    \"\";
const char* const PAGE_END =
${end_literal}    \"\";

}  // namespace align::explain
")
