# Running the Windows build's test programs under Wine, each inside a private test network
# (tests/netns/netns-run.sh, then tests/wine/wine-run.sh). Included by tests/ in a Windows build.
#
# NETLOCUS_WINE_RUN          the runner: "wine-run.sh PROGRAM.exe ARG..." inside netns-run.sh
# NETLOCUS_WINE_TEMPLATE     the prepared prefix that each run copies, made once per build tree by
#                            the test netlocus_wine_prefix (a ctest fixture of the same name)
# NETLOCUS_LINUX_BUILD       a Linux build tree of Netlocus, whose programs the Windows ones are
#                            tested against (netlocus-devsim, netlocus-scan); may be empty
# NETLOCUS_WINE_FONT_DIR     one folder of Debian's fonts for Qt's offscreen platform, which on
#                            Windows reads its fonts from QT_QPA_FONTDIR alone (not recursively)
set(NETLOCUS_WINE_RUN "${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh")
set(NETLOCUS_WINE_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
set(NETLOCUS_LINUX_BUILD "" CACHE PATH
    "A Linux build tree of Netlocus whose programs the Windows tests run against")

# The faces that stand in for Windows' own: Liberation Sans for Arial, Noto Sans CJK for the
# Chinese captions, DejaVu Sans and Wine's Tahoma for the rest.
set(NETLOCUS_WINE_FONT_DIR "${CMAKE_BINARY_DIR}/wine-fonts")
file(MAKE_DIRECTORY ${NETLOCUS_WINE_FONT_DIR})
foreach(font
        /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
        /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
        /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
        /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
        /usr/share/wine/fonts/tahoma.ttf
        /usr/share/wine/fonts/tahomabd.ttf)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing; run scripts/setup-deps.sh")
    endif()
    get_filename_component(fontName ${font} NAME)
    file(CREATE_LINK ${font} ${NETLOCUS_WINE_FONT_DIR}/${fontName} SYMBOLIC)
endforeach()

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
