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
    # DataWindow sources are registered at run time from this folder list.
    set_property(GLOBAL APPEND PROPERTY PROJECT_SRD_DIRS ${CMAKE_SOURCE_DIR}/${dir})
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
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TEST_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/${dir}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
