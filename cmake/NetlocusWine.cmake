# Running the Windows build's test programs under Wine, each inside a private test network
# (tests/netns/netns-run.sh, then tests/wine/wine-run.sh). Included by tests/ in a Windows build.
#
# NETLOCUS_WINE_RUN          the runner: "wine-run.sh PROGRAM.exe ARG..." inside netns-run.sh
# NETLOCUS_WINE_TEMPLATE     the prepared prefix that each run copies, made once per build tree by
#                            the test netlocus_wine_prefix (a ctest fixture of the same name)
# NETLOCUS_LINUX_BUILD       a Linux build tree of Netlocus, whose programs the Windows ones are
#                            tested against (netlocus-devsim, netlocus-scan); may be empty
set(NETLOCUS_WINE_RUN "${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh")
set(NETLOCUS_WINE_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
set(NETLOCUS_LINUX_BUILD "" CACHE PATH
    "A Linux build tree of Netlocus whose programs the Windows tests run against")

add_test(NAME netlocus_wine_prefix
         COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/wine-prefix.sh ${NETLOCUS_WINE_TEMPLATE})
set_tests_properties(netlocus_wine_prefix PROPERTIES FIXTURES_SETUP netlocus_wine_prefix
                                                     TIMEOUT 300)

# netlocus_wine_test(TEST...)
# For tests that start Windows programs under Wine (a test program itself, or a driver such as a
# Python script that starts them with "$NETLOCUS_WINE_RUN" PROGRAM.exe ARG...): they wait for the
# prepared prefix, and find the runner, the prefix and the Linux build in their environment.
# Call it after the tests' own ENVIRONMENT is set; it appends to it.
function(netlocus_wine_test)
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED netlocus_wine_prefix)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
        "NETLOCUS_WINE_RUN=${NETLOCUS_WINE_RUN}"
        "NETLOCUS_WINE_TEMPLATE=${NETLOCUS_WINE_TEMPLATE}"
        "NETLOCUS_LINUX_BUILD=${NETLOCUS_LINUX_BUILD}")
endfunction()
