# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model),
# against mingw's own Windows headers and import libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELBRIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELBRIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELBRIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELBRIN_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VELBRIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No runtime DLL beside the modules: the C and C++ runtimes and winpthreads
# are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
