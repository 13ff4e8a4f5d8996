# align-explain: its explanations of a table of statements, the worked
# example's table by hand, the JSON against its manual page, the README's
# examples against the build, its options, statements past 2^32 bytes,
# and its page in headless Chromium (the random statements it shares with
# align are in the differential test). Selenium comes from Debian's python3-selenium, so the
# browser test runs on the interpreter that has it.
add_test(NAME explain_cases
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/explain_cases.py $<TARGET_FILE:align-explain>
          --align $<TARGET_FILE:align> --manual ${PROJECT_SOURCE_DIR}/doc/align-explain.1.in
          --readme ${PROJECT_SOURCE_DIR}/README.md)
set_tests_properties(explain_cases PROPERTIES TIMEOUT 120)

# The command line as a table (the system's reasons are Linux's), and the
# statements of 128 MiB, 3 GiB and 4 GiB + 1 in sparse files: about 4 GiB
# of memory at the most, and a few minutes under the sanitizers.
add_test(NAME explain_options
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/explain_options.py $<TARGET_FILE:align-explain>)
set_tests_properties(explain_options PROPERTIES TIMEOUT 120)
add_test(NAME explain_large
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/explain_large.py $<TARGET_FILE:align-explain>)
set_tests_properties(explain_large PROPERTIES TIMEOUT 900)

set(ALIGN_SELENIUM_PYTHON ${Python3_EXECUTABLE})
foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
  execute_process(COMMAND ${candidate} -c "import selenium" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing EQUAL 0)
    set(ALIGN_SELENIUM_PYTHON ${candidate})
    break()
  endif()
endforeach()
add_test(NAME explain_browser
  COMMAND ${ALIGN_SELENIUM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/explain_browser.py $<TARGET_FILE:align-explain>
          --make-inputs ${PROJECT_SOURCE_DIR}/bench/make_inputs.py --out ${CMAKE_CURRENT_BINARY_DIR}/explain-pages)
set_tests_properties(explain_browser PROPERTIES TIMEOUT 300)

# The live page in headless Chromium (--live; it says why it skips where
# the build has no page). Not under the sanitizers: the page's module is
# the same in every build and they see none of it, while its 2,000
# statements run through a sanitized align would take half a minute.
if(NOT ALIGN_SANITIZE)
add_test(NAME explain_live_browser
  COMMAND ${ALIGN_SELENIUM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/live_browser.py $<TARGET_FILE:align-explain>
          --align $<TARGET_FILE:align> --make-inputs ${PROJECT_SOURCE_DIR}/bench/make_inputs.py
          --out ${CMAKE_CURRENT_BINARY_DIR}/live-pages)
set_tests_properties(explain_live_browser PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
