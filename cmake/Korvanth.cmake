# Helpers shared by every subsystem's build file.

find_library(GMP_LIBRARY gmp REQUIRED)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)
add_library(korvanth_gmp INTERFACE)
target_link_libraries(korvanth_gmp INTERFACE ${GMPXX_LIBRARY} ${GMP_LIBRARY})

# korvanth_library(<name> [DEPS <targets>...] [SOURCES <extra sources>...])
# Builds the static library korvanth_<name> from every .cpp file below the
# calling directory, so adding a source file needs no build-file change.
function(korvanth_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target korvanth_${name})
  if(srcs OR A_SOURCES)
    add_library(${target} STATIC ${srcs} ${A_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# korvanth_test(<name> DEPS <targets>...)
# One GoogleTest binary per subsystem, built from every .cpp file below the
# calling directory and registered with CTest test by test.
function(korvanth_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()
