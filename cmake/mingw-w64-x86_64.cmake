# Cross-building the Windows edition (./windows.sh) with Debian's MinGW-w64
# compilers of the POSIX thread model, against the libraries windows.sh
# built into VURO_WINDOWS_LIBRARIES (its prefix: include/, lib/, lib/pkgconfig/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(VURO_WINDOWS_LIBRARIES "$ENV{VURO_WINDOWS_LIBRARIES}" CACHE PATH "The prefix of the libraries built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VURO_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at those libraries alone, and gives what a static link
# needs (each library's own dependencies too). CMake's compiler checks read
# this file again without the cache, and leave the setting as it is.
if(VURO_WINDOWS_LIBRARIES)
  set(ENV{PKG_CONFIG_LIBDIR} ${VURO_WINDOWS_LIBRARIES}/lib/pkgconfig)
endif()
set(PKG_CONFIG_ARGN --static)
