# project_library(NAME DIR [DEPS ...]): one shared library made of every
# source file in DIR (sub-folders included), with the project root as its
# include root so that headers are named "host/core/value.h".
function(project_library name dir)
  cmake_parse_arguments(PL "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  file(GLOB_RECURSE srds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.srd)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${PL_DEPS})
  if(srds)
    set_property(GLOBAL APPEND PROPERTY PROJECT_SRD_DIRS ${CMAKE_SOURCE_DIR}/${dir})
    project_embed_srd(${name} "${srds}")
  endif()
endfunction()

# project_embed_srd(TARGET SRDS): compiles the DataWindow sources SRDS into
# TARGET; each registers under its file name (d_select.srd as "d_select")
# when TARGET is loaded. Regenerated whenever a source changes.
function(project_embed_srd target srds)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_srd.cpp)
  string(REPLACE ";" "|" joined "${srds}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} "-DSOURCES=${joined}" -P ${CMAKE_SOURCE_DIR}/cmake/embed_srd.cmake
    DEPENDS ${srds} ${CMAKE_SOURCE_DIR}/cmake/embed_srd.cmake
    COMMENT "Embedding the DataWindow sources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  if(NOT target STREQUAL "host_dw")
    target_link_libraries(${target} PRIVATE host_dw)
  endif()
endfunction()

# project_tests(NAME DIR LIBS...): one GoogleTest program of every test
# source under tests/DIR, registered with CTest.
function(project_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  # DataWindow sources beside the tests are fixtures, registered like a library's.
  file(GLOB_RECURSE srds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.srd)
  if(srds)
    project_embed_srd(${name} "${srds}")
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TEST_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/${dir}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
