# Helpers shared by every subsystem's CMakeLists.txt.
#
# zem_library(NAME <target> DIRS <dir>... [DEPENDS <target>...] [RECURSE])
#   One static library from every .cpp in the folders (tests, fuzz targets and
#   benchmarks excluded; an interface library when the folders hold headers
#   only), and one GoogleTest program "<target>_tests" from the *_test.cpp
#   files beside them. Files are found by glob, so adding a source
#   or a test needs no CMake change.
#
# zem_executable(NAME <target> SOURCES <file>... [DEPENDS <target>...])
#   A program linked with the allocation routing of the runtime.

set(ZEM_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

# SDL's compile flags define _REENTRANT (a no-op for glibc). Defined for every
# target, it no longer sets the files that use SDL apart from the rest, so one
# precompiled header serves every test program in a g++ tree as in a clang one.
add_compile_definitions(_REENTRANT)

# g++'s undefined set leaves out float-cast-overflow (a float out of an integer's
# range converted to it); both compilers check it here.
if(ZEMBROLIA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_compile_definitions(ZEMBROLIA_MALLOC_NEW=1 ZEMBROLIA_SANITIZE=1)
endif()
if(ZEMBROLIA_FUZZ)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # ZEMBROLIA_FUZZING ends a script that loops without a break as a fatal error.
  add_compile_definitions(ZEMBROLIA_MALLOC_NEW=1 ZEMBROLIA_SANITIZE=1 ZEMBROLIA_FUZZING=1)
  # The fuzzer's coverage goes into the libraries and the fuzz targets: what
  # the fuzzer explores. Tests, tools and programs run without it.
  set(ZEM_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()

if(ZEMBROLIA_TSAN)
  if(ZEMBROLIA_SANITIZE OR ZEMBROLIA_FUZZ)
    message(FATAL_ERROR "ZEMBROLIA_TSAN does not go with ZEMBROLIA_SANITIZE or ZEMBROLIA_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Every block from malloc: the sanitizer learns when memory is handed out again.
  add_compile_definitions(ZEMBROLIA_MALLOC_NEW=1)
endif()

# What a tree builds besides the libraries and programs. A fuzz tree without
# tests builds no demo data; benchmarks measure optimised code and are left
# out of sanitizer trees.
if(ZEMBROLIA_FUZZ AND NOT ZEMBROLIA_TESTS)
  set(ZEM_FUZZ_ONLY ON)
else()
  set(ZEM_FUZZ_ONLY OFF)
endif()
if(ZEMBROLIA_TESTS AND NOT ZEMBROLIA_FUZZ AND NOT ZEMBROLIA_SANITIZE AND NOT ZEMBROLIA_TSAN)
  set(ZEM_BENCHMARKS ON)
else()
  set(ZEM_BENCHMARKS OFF)
endif()

function(zem_library)
  cmake_parse_arguments(ARG "RECURSE" "NAME" "DIRS;DEPENDS" ${ARGN})
  set(sources "")
  set(tests "")
  foreach(dir ${ARG_DIRS})
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    endif()
    foreach(file ${found})
      if(file MATCHES "_test\\.cpp$")
        list(APPEND tests ${file})
      elseif(NOT file MATCHES "(_fuzz|_bench|_main)\\.cpp$")
        list(APPEND sources ${file})
      endif()
    endforeach()
  endforeach()
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS} ${ZEM_FUZZ_COVERAGE})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
  else()
    # Headers only (interfaces): nothing to compile, the dependencies pass on.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZEM_LIBRARIES ${ARG_NAME})
  if(ZEMBROLIA_TESTS AND tests)
    zem_test_program(NAME ${ARG_NAME}_tests SOURCES ${tests} DEPENDS ${ARG_NAME})
  endif()
endfunction()

function(zem_test_program)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS} ${ZEMBROLIA_TEST_OPTIMIZATION})
  # The g++ tree holds the tests to zero warnings. Clang (the sanitizer tree)
  # warns about a few things g++ does not: there they are shown but do not
  # stop the tests from being built and run under the sanitizers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${ARG_NAME} PRIVATE -Wno-error)
  endif()
  if(ZEMBROLIA_TEST_PCH)
    zem_use_test_pch(${ARG_NAME})
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock Threads::Threads)
  if(TARGET zem_test_main)
    target_link_libraries(${ARG_NAME} PRIVATE zem_test_main)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
  endif()
  zem_link_routing(${ARG_NAME})
  zem_link_sanitizer_support(${ARG_NAME})
  # ZEM_TEST_COST (set in the calling folder) marks a program of long tests:
  # a parallel run starts them first, and the short tests of the other
  # programs fill the cores at the end instead of one long test running alone.
  set(properties TIMEOUT 300)
  if(DEFINED ZEM_TEST_COST)
    list(APPEND properties COST ${ZEM_TEST_COST})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# Every test file includes GoogleTest, whose headers take a third to a half of
# a small test's parsing. With ZEMBROLIA_TEST_PCH (CI's fresh trees) they are
# compiled once for the whole tree and every test program reuses them; the
# precompiled header is built with the same flags as the test programs, or the
# compiler would refuse it and parse the headers again.
# Off by default: a compiler cache compiles nothing at all on a hit, but does
# not cache files that use a precompiled header; and trees without it check
# that each test file includes what it uses.
function(zem_use_test_pch target)
  if(NOT TARGET zem_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zem_test_pch.cpp CONTENT "// GoogleTest, compiled once for every test program.\n")
    add_library(zem_test_pch OBJECT ${CMAKE_BINARY_DIR}/zem_test_pch.cpp)
    target_compile_options(zem_test_pch PRIVATE ${ZEM_WARNINGS} -Wno-error ${ZEMBROLIA_TEST_OPTIMIZATION})  # as the test programs
    target_link_libraries(zem_test_pch PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(zem_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM zem_test_pch)
  # Through a precompiled header, g++ reports the standard library's inlined
  # string code as the test's own, where its middle-end string warnings misfire
  # (a std::string built with + "forms an offset out of bounds"). Trees without
  # the header keep checking the tests with them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict)
  endif()
endfunction()

function(zem_executable)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} Threads::Threads)
  zem_link_routing(${ARG_NAME})
  zem_link_sanitizer_support(${ARG_NAME})
endfunction()

# The global operator new/delete replacements live in an object library: a
# static archive member that only defines operator new would not be pulled in.
# ThreadSanitizer's runtime brings its own operator new/delete (over malloc,
# as the routing's sanitizer form would be): a ThreadSanitizer tree keeps them.
function(zem_link_routing target)
  if(TARGET zem_new_routing AND NOT ZEMBROLIA_TSAN)
    target_link_libraries(${target} PRIVATE zem_new_routing)
  endif()
endfunction()

# In sanitizer trees the tests and programs keep every shared library they
# open loaded until they exit: the leak checker names a system library's
# blocks at exit only while its module is still mapped.
function(zem_link_sanitizer_support target)
  if(TARGET zem_keep_modules_loaded)
    target_link_libraries(${target} PRIVATE zem_keep_modules_loaded)
  endif()
endfunction()

# The demo's packed archive "quorb.ant": builders write its members under the
# staging folder ZEM_DEMO_ARCHIVE_DIR (member name = the path below it, lower
# case) and announce them here; the root CMakeLists.txt packs the folder into
# <build>/demo-data/quorb.ant once every folder is read (target demo_archive).
#
# zem_demo_archive_member(FILES <staged file>... DEPENDS <target>...)
set(ZEM_DEMO_ARCHIVE_DIR ${CMAKE_BINARY_DIR}/demo-archive)
function(zem_demo_archive_member)
  cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZEM_DEMO_ARCHIVE_FILES ${ARG_FILES})
  set_property(GLOBAL APPEND PROPERTY ZEM_DEMO_ARCHIVE_TARGETS ${ARG_DEPENDS})
endfunction()

# Called once at the end of the root CMakeLists.txt.
function(zem_write_demo_archive)
  get_property(files GLOBAL PROPERTY ZEM_DEMO_ARCHIVE_FILES)
  get_property(targets GLOBAL PROPERTY ZEM_DEMO_ARCHIVE_TARGETS)
  if(NOT files OR NOT TARGET packer)
    return()
  endif()
  set(archive ${CMAKE_BINARY_DIR}/demo-data/quorb.ant)
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo-data
    COMMAND $<TARGET_FILE:packer> ${ZEM_DEMO_ARCHIVE_DIR} ${archive}
    DEPENDS packer ${files}
    COMMENT "Packing the demo's quorb.ant")
  add_custom_target(demo_archive ALL DEPENDS ${archive})
  if(targets)
    add_dependencies(demo_archive ${targets})
  endif()
  foreach(user zem_game_text_tests zem_game_screen_tests zem_game_shell_tests zem_app_tests zem_ui_overlay_tests
          bench_game_shell_bench bench_program_frame bench_overlay_menu_frame)
    if(TARGET ${user})
      add_dependencies(${user} demo_archive)
    endif()
  endforeach()
endfunction()
