# Helpers shared by every subsystem's CMakeLists.txt.
#
# zem_library(NAME <target> DIRS <dir>... [DEPENDS <target>...] [RECURSE])
#   One static library from every .cpp in the folders (tests, fuzz targets and
#   benchmarks excluded), and one GoogleTest program "<target>_tests" from the
#   *_test.cpp files beside them. Files are found by glob, so adding a source
#   or a test needs no CMake change.
#
# zem_executable(NAME <target> SOURCES <file>... [DEPENDS <target>...])
#   A program linked with the allocation routing of the runtime.

set(ZEM_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

if(ZEMBROLIA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ZEMBROLIA_MALLOC_NEW=1 ZEMBROLIA_SANITIZE=1)
endif()
if(ZEMBROLIA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ZEMBROLIA_MALLOC_NEW=1 ZEMBROLIA_SANITIZE=1 ZEMBROLIA_FUZZING=1)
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
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY ZEM_LIBRARIES ${ARG_NAME})
  if(ZEMBROLIA_TESTS AND NOT ZEMBROLIA_FUZZ AND tests)
    zem_test_program(NAME ${ARG_NAME}_tests SOURCES ${tests} DEPENDS ${ARG_NAME})
  endif()
endfunction()

function(zem_test_program)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock Threads::Threads)
  if(TARGET zem_test_main)
    target_link_libraries(${ARG_NAME} PRIVATE zem_test_main)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
  endif()
  zem_link_routing(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

function(zem_executable)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZEM_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} Threads::Threads)
  zem_link_routing(${ARG_NAME})
endfunction()

# The global operator new/delete replacements live in an object library: a
# static archive member that only defines operator new would not be pulled in.
function(zem_link_routing target)
  if(TARGET zem_new_routing)
    target_link_libraries(${target} PRIVATE zem_new_routing)
  endif()
endfunction()
