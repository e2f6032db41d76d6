# GoogleTest for the tests: Debian's installed build on Linux; for a cross build, which cannot link
# the Linux libraries, Debian's sources (/usr/src/googletest, from googletest) built into this
# build tree with its compiler. Both give GTest::gtest, GTest::gmock and GTest::gtest_main.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest REQUIRED)
    return()
endif()

set(NETLOCUS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
if(NOT EXISTS ${NETLOCUS_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${NETLOCUS_GOOGLETEST_SOURCE}; install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
# EXCLUDE_FROM_ALL: only what the tests link is built, and nothing of it is installed.
add_subdirectory(${NETLOCUS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
