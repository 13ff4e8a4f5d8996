# align-explain's live page in the program's build (included by
# explain/CMakeLists.txt): the module built by the wasm preset in a build of
# its own inside this one (live-module/, an external project, since it is
# another target's toolchain), then the page made from it
# (make_live_page.py) and held in align-explain (live_page.h) and
# installed beside it. ALIGN_LIVE: AUTO builds it where the toolchain is
# found (clang's wasm32 target, wasm-ld, wasi-libc, libc++ and compiler-rt
# for wasm32: scripts/build-packages.txt; Python 3 makes the page) and says so where it is not; ON
# fails without it; OFF leaves it out. Without the page, align-explain
# --live says it was built without one.
set(ALIGN_LIVE AUTO CACHE STRING "Build align-explain's live page: AUTO, ON or OFF")
set(ALIGN_LIVE_PAGE OFF)
if(NOT ALIGN_LIVE STREQUAL "OFF")
  # The toolchain, tried on a small module that links the C++ library.
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/live-probe)
  file(WRITE ${probe}.cpp "#include <string>\nstd::string text;\n"
       "extern \"C\" __attribute__((export_name(\"probe\"))) int probe() { text += 'x'; return int(text.size()); }\n")
  find_program(ALIGN_WASM_CXX clang++)
  find_package(Python3 QUIET COMPONENTS Interpreter)
  set(missing "clang++ or Python 3 not found")
  if(ALIGN_WASM_CXX AND Python3_FOUND)
    execute_process(COMMAND ${ALIGN_WASM_CXX} --target=wasm32-wasi -msimd128 -mexec-model=reactor -O1 ${probe}.cpp
                            -o ${probe}.wasm
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE missing)
    if(failed EQUAL 0)
      set(ALIGN_LIVE_PAGE ON)
    endif()
  endif()
  if(NOT ALIGN_LIVE_PAGE)
    string(STRIP "${missing}" missing)
    set(why "the WebAssembly toolchain (clang, lld, wasi-libc, libc++-dev-wasm32, libclang-rt-dev-wasm32) "
            "did not build a probe module: ${missing}")
    if(ALIGN_LIVE STREQUAL "ON")
      message(FATAL_ERROR "ALIGN_LIVE is ON but ${why}")
    endif()
    message(STATUS "align-explain is built without its live page (--live): ${why}")
  endif()
endif()

# The tests see whether there is a page (tests/explain/).
set(ALIGN_LIVE_PAGE ${ALIGN_LIVE_PAGE} CACHE INTERNAL "align-explain has its live page")
if(ALIGN_LIVE_PAGE)
  include(ExternalProject)
  set(module_build ${CMAKE_BINARY_DIR}/live-module)
  set(module ${module_build}/explain/live/align-explain-live.wasm)
  # The distribution's flags are the program's, not the module's: the
  # wasm preset's alone reach it.
  set(clean_env ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS)
  ExternalProject_Add(align_live_module
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${module_build}
    CONFIGURE_COMMAND ${clean_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${module_build} --preset wasm
    BUILD_COMMAND ${clean_env} ${CMAKE_COMMAND} --build ${module_build} --target align-explain-live
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${module}
    INSTALL_COMMAND "")
  set(live ${CMAKE_CURRENT_SOURCE_DIR}/live)
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/page)
  set(styles ${page}/page.css ${live}/live.css)
  set(scripts ${page}/page.js ${live}/live_module.js ${live}/live_page.js)
  set(ALIGN_LIVE_HTML ${CMAKE_CURRENT_BINARY_DIR}/align-explain-live.html)
  add_custom_command(OUTPUT ${ALIGN_LIVE_HTML} ${CMAKE_CURRENT_BINARY_DIR}/live_page_text.cpp
    COMMAND ${Python3_EXECUTABLE} ${live}/make_live_page.py --template ${live}/live.html --style ${styles}
            --script ${scripts} --module ${module} --html ${ALIGN_LIVE_HTML}
            --cpp ${CMAKE_CURRENT_BINARY_DIR}/live_page_text.cpp
    DEPENDS ${live}/make_live_page.py ${live}/live.html ${styles} ${scripts} ${module} align_live_module
    COMMENT "Making align-explain's live page (explain/live/)"
    VERBATIM)
  target_sources(align-explain PRIVATE live_report.cpp ${CMAKE_CURRENT_BINARY_DIR}/live_page_text.cpp)
  target_compile_definitions(align-explain PRIVATE ALIGN_LIVE_PAGE=1)
  # In share/align, or beside the programs in a Windows ZIP.
  if(WIN32)
    install(FILES ${ALIGN_LIVE_HTML} DESTINATION . COMPONENT program)
  else()
    install(FILES ${ALIGN_LIVE_HTML} DESTINATION ${CMAKE_INSTALL_DATADIR}/align COMPONENT program)
  endif()
else()
  target_compile_definitions(align-explain PRIVATE ALIGN_LIVE_PAGE=0)
endif()
