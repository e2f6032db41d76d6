# Cross-builds for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread and std::mutex need).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/Toolchain-mingw-w64.cmake
# The programs are linked statically (the C++ runtime, winpthreads and libgcc included), so each
# .exe needs only the DLLs that come with Windows itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NETLOCUS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NETLOCUS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NETLOCUS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NETLOCUS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NETLOCUS_MINGW_TRIPLET})
# Programs come from the build machine; headers and libraries only from the Windows tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
