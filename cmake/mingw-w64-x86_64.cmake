# Cross build for 64-bit Windows with Debian's mingw-w64. The -posix compilers
# are the ones whose runtime has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BARSANDTONE_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BARSANDTONE_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BARSANDTONE_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${BARSANDTONE_MINGW_TARGET}-windres)

# Libraries and headers of the target only; build tools come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BARSANDTONE_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost is used for its headers alone, which serve any target. They are reached
# through a folder that holds nothing but them: putting the build machine's
# /usr/include on the include path would shadow the target's C library headers.
set(BARSANDTONE_BOOST_VIEW ${CMAKE_BINARY_DIR}/boost-headers)
if(NOT EXISTS ${BARSANDTONE_BOOST_VIEW}/include/boost)
  file(MAKE_DIRECTORY ${BARSANDTONE_BOOST_VIEW}/include)
  file(CREATE_LINK /usr/include/boost ${BARSANDTONE_BOOST_VIEW}/include/boost SYMBOLIC)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${BARSANDTONE_BOOST_VIEW})
set(Boost_NO_BOOST_CMAKE ON)
