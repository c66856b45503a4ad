# Cross build for 32-bit Windows with Debian's MinGW-w64, the -win32 variant: its thread
# support calls only what Windows NT 3.51 has (the -posix variant links a thread library that
# imports functions of Windows XP and Vista). The C run-time is crtdll.dll, the one every
# Windows NT has; cmake/crtdll.cmake makes the link use it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
