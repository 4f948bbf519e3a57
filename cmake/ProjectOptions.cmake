# Compiler settings shared by every target of the project.

# Audio and video outputs are defined bit for bit: no contraction into fused
# multiply-adds and no fast-math reassociation anywhere.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)

# Every preset turns this on; a build with a newer compiler than the tree was
# written for can turn it off rather than edit the build.
option(BARSANDTONE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(BARSANDTONE_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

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

# barsandtone_add_folders(FOLDER...): add_subdirectory of each folder, given
# relative to the current one. A folder with a CMakeLists.txt that the list
# misses fails the configure rather than quietly not being built.
function(barsandtone_add_folders)
  foreach(folder ${ARGN})
    add_subdirectory(${folder})
  endforeach()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${lists})
    get_filename_component(folder ${list_file} DIRECTORY)
    if(NOT folder IN_LIST ARGN)
      file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "${here}/${folder} has a CMakeLists.txt but is not in the folder list "
                          "of ${here}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CompileResources.cmake)
