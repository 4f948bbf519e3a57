# Compiler settings shared by every target of the project.

# Audio and video outputs are defined bit for bit: no contraction into fused
# multiply-adds and no fast-math reassociation anywhere.
add_compile_options(-Wall -Wextra -Wpedantic -Werror -ffp-contract=off -fno-fast-math)

set(BARSANDTONE_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(BARSANDTONE_SANITIZE)
  add_compile_options(-fsanitize=${BARSANDTONE_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BARSANDTONE_SANITIZE})
endif()

# barsandtone_add_library(NAME SOURCES...): one host library stand-in, a shared
# library that both the module and the host link, as a host ships its libraries.
function(barsandtone_add_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Platform)
  target_link_libraries(${name} PUBLIC Boost::headers)
endfunction()

# barsandtone_glob_sources(VAR DIR...): the .cpp files of the folders, without the
# other platform's files (Linux*.cpp are Linux-only, Windows*.cpp Windows-only).
function(barsandtone_glob_sources var)
  set(patterns)
  foreach(dir ${ARGN})
    list(APPEND patterns ${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "/Linux[^/]*\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "/Windows[^/]*\\.cpp$")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CompileResources.cmake)
