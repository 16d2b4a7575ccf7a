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

# vyr_player_executable(target): plug-ins loaded later find the lua_* and Orvane* functions
# (and the player the modules' openers) in the executable, which exports nothing else: every
# exported name is looked up by each library's binding and stays resident. Its relative
# relocations are packed where the linker can, which keeps 1.5 MB of them out of memory.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VYR_LINKER_PACKS_RELOCATIONS)
function(vyr_player_executable target)
  set(list "${PROJECT_SOURCE_DIR}/cmake/player_exports.list")
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${list}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list}")
  if(VYR_LINKER_PACKS_RELOCATIONS)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()
