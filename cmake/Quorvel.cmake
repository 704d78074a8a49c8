# Helpers shared by every folder's CMakeLists.

set(QUORVEL_WARNINGS -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter)

# quorvel_library(NAME SOURCES ... [LIBS ...]): one library per subsystem folder.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# wxWidgets as an interface target, its headers as system headers.
if(NOT TARGET quorvel_wx)
  add_library(quorvel_wx INTERFACE)
endif()
function(quorvel_setup_wx)
  target_include_directories(quorvel_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(quorvel_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(quorvel_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(quorvel_wx INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

# quorvel_test(NAME SOURCES ... LIBS ... [DISPLAY]): a GoogleTest binary registered with CTest.
# DISPLAY marks tests that need an X server; the test command starts Xvfb for them.
function(quorvel_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUORVEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUORVEL_SCADA_DIR="${QUORVEL_SCADA_DIR}")
  set(labels headless)
  set(lock "")
  if(ARG_DISPLAY)
    set(labels display)
    set(lock RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS ${labels} TIMEOUT 300 ${lock})
endfunction()
