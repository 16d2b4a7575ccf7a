# Shared build helpers.

# vyr_add_subdirectories(<dir>...): adds each listed folder that has a CMakeLists.txt.
function(vyr_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# vyr_add_gtest(<name> [NO_RTTI] SOURCES <files>... LIBS <targets>...)
# A GoogleTest executable whose cases are registered with CTest one by one. NO_RTTI builds
# it like the engine, for tests that derive from the engine's classes.
function(vyr_add_gtest name)
  cmake_parse_arguments(ARG "NO_RTTI" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_RTTI)
    target_compile_options(${name} PRIVATE -fno-rtti)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test support is included from the tests root ("support/TemporaryFolder.h").
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}" DISCOVERY_TIMEOUT 60)
endfunction()
include(VyrEmbedLua)

# vyr_engine_library(<name> SOURCES <files>... [PUBLIC <targets>...] [PRIVATE <targets>...])
# A static library of the engine: built without RTTI, with exceptions (the Lua core
# carries foreign exceptions as errors); includes name their folder from the roots.
function(vyr_engine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fno-rtti -fexceptions)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
