# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix threads variant (the game
# uses std::thread). Libraries are looked for in the mingw sysroot and in the prefixes given in
# CMAKE_PREFIX_PATH (where scripts/windows.sh builds the SDL family), never on the Linux host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The prefixes of CMAKE_PREFIX_PATH are roots too, so packages are found there as they are.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib as a static library, so that nothing needs zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
