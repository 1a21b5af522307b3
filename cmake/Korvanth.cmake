# Helpers shared by every subsystem's build file.

find_library(GMP_LIBRARY gmp REQUIRED)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)
add_library(korvanth_gmp INTERFACE)
target_link_libraries(korvanth_gmp INTERFACE ${GMPXX_LIBRARY} ${GMP_LIBRARY})

# korvanth_library(<name> [FLAT] [DEPS <targets>...] [SOURCES <extra sources>...]
#                  [WRAPPERS <sources>...])
# Builds the static library korvanth_<name> from every .cpp file below the
# calling directory (with FLAT, in that directory alone, whose subdirectories
# build libraries of their own), so adding a source file needs no build-file
# change. With KORVANTH_UNITY_BUILD the files are compiled in batches, except
# the WRAPPERS: the files that include a third-party library's headers, whose
# declarations and macros must reach no other file.
function(korvanth_library name)
  cmake_parse_arguments(A "FLAT" "" "DEPS;SOURCES;WRAPPERS" ${ARGN})
  if(A_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(target korvanth_${name})
  if(srcs OR A_SOURCES)
    add_library(${target} STATIC ${srcs} ${A_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    if(KORVANTH_UNITY_BUILD)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
      if(A_WRAPPERS)
        set_source_files_properties(${A_WRAPPERS} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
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
