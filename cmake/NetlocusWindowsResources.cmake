# The Windows resources of the programs, compiled by the toolchain's resource compiler (windres):
# every program's version information, and for the window its application manifest and its icon
# MAINICON. The icon is rendered at build time from the SVG that the Linux icons come from; the
# version, the product name and the maker come from the top CMakeLists.txt and packaging/copyright.

enable_language(RC)

set(NETLOCUS_WINDOWS_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows)
cmake_path(NORMAL_PATH NETLOCUS_WINDOWS_PACKAGING)

# netlocus_windows_version_rc(TARGET DESCRIPTION OUT_VARIABLE)
# Writes the resource script of TARGET's version information (the file description DESCRIPTION,
# the program's own file name, the project's version, product name and maker) and sets
# OUT_VARIABLE to its path.
function(netlocus_windows_version_rc target description out_variable)
    set(packaging ${NETLOCUS_WINDOWS_PACKAGING})
    # The maker as packaging/copyright names it: "Copyright: YEAR HOLDER".
    file(STRINGS ${packaging}/../copyright copyright REGEX "^Copyright: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright: *" "" copyright "${copyright}")
    string(REGEX REPLACE "^[0-9, -]+ " "" company "${copyright}")
    if(copyright STREQUAL "" OR company STREQUAL copyright)
        message(FATAL_ERROR "packaging/copyright has no line \"Copyright: YEAR HOLDER\"")
    endif()

    # Variables of the configured file. FILEVERSION and PRODUCTVERSION take four numbers, missing
    # ones counted as 0.
    set(netlocus_version_commas "")
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(number ${PROJECT_VERSION_${part}})
        if(number STREQUAL "")
            set(number 0)
        endif()
        list(APPEND netlocus_version_commas ${number})
    endforeach()
    list(JOIN netlocus_version_commas "," netlocus_version_commas)
    set(netlocus_company "${company}")
    set(netlocus_copyright "Copyright (C) ${copyright}")
    set(netlocus_description "${description}")
    get_target_property(netlocus_program ${target} OUTPUT_NAME)
    if(NOT netlocus_program)
        set(netlocus_program ${target})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources/${target}-version.rc)
    configure_file(${packaging}/version.rc.in ${rc} @ONLY)
    set(${out_variable} ${rc} PARENT_SCOPE)
endfunction()

# netlocus_windows_version(TARGET DESCRIPTION)
# Gives a command-line tool its version information.
function(netlocus_windows_version target description)
    netlocus_windows_version_rc(${target} "${description}" rc)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# netlocus_windows_resources(TARGET)
# Gives the window TARGET the manifest, the icon and the version information.
function(netlocus_windows_resources target)
    find_program(NETLOCUS_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(NETLOCUS_ICOTOOL icotool REQUIRED)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(packaging ${NETLOCUS_WINDOWS_PACKAGING})
    set(svg ${packaging}/../icons/${NETLOCUS_APP_ID}.svg)
    cmake_path(NORMAL_PATH svg)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)

    # Icon images: 16 to 48 pixels as 32-bit bitmaps with alpha (icotool would pick a palette for
    # so few colours unless told), 256 as a PNG of its own, as Windows Vista and later take it.
    set(sizes 16 24 32 48)
    set(images "")
    set(icotool_images "")
    foreach(size IN LISTS sizes ITEMS 256)
        set(png ${out}/icon-${size}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
            COMMAND ${NETLOCUS_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
            DEPENDS ${svg}
            COMMENT "Rendering the ${size}x${size} image of ${target}'s icon"
            VERBATIM)
        list(APPEND images ${png})
        if(size LESS 256)
            list(APPEND icotool_images --bit-depth=32 ${png})
        endif()
    endforeach()
    set(png256 ${out}/icon-256-rgba.png)
    add_custom_command(
        OUTPUT ${png256}
        COMMAND Python3::Interpreter ${packaging}/png-rgba.py ${out}/icon-256.png ${png256}
        DEPENDS ${out}/icon-256.png ${packaging}/png-rgba.py
        COMMENT "Giving the 256x256 image of ${target}'s icon an alpha channel"
        VERBATIM)
    set(icon ${out}/${target}.ico)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${NETLOCUS_ICOTOOL} --create --output=${icon} ${icotool_images} --raw=${png256}
        DEPENDS ${images} ${png256}
        COMMENT "Making ${target}'s icon"
        VERBATIM)

    # Variables of the configured files.
    set(netlocus_manifest ${out}/${target}.manifest)
    set(netlocus_icon ${icon})
    netlocus_windows_version_rc(${target} "${NETLOCUS_PRODUCT_NAME}" netlocus_version_rc)
    configure_file(${packaging}/netlocus.manifest.in ${netlocus_manifest} @ONLY)
    configure_file(${packaging}/netlocus.rc.in ${out}/${target}.rc @ONLY)

    # windres reads the files that the script names without telling the build about them.
    set_source_files_properties(${out}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${icon};${netlocus_manifest};${netlocus_version_rc}")
    target_sources(${target} PRIVATE ${out}/${target}.rc)
endfunction()
