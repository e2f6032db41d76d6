# The Windows resources of the program: its application manifest, its icon MAINICON and its
# version information, compiled by the toolchain's resource compiler (windres) into one object.
# The icon is rendered at build time from the SVG that the Linux icons come from; the version,
# the product name and the maker come from the top CMakeLists.txt and packaging/copyright.

find_program(NETLOCUS_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(NETLOCUS_ICOTOOL icotool REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
enable_language(RC)

set(NETLOCUS_WINDOWS_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows)
cmake_path(NORMAL_PATH NETLOCUS_WINDOWS_PACKAGING)

# netlocus_windows_resources(TARGET)
# Gives TARGET the manifest, the icon and the version resource.
function(netlocus_windows_resources target)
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

    # The maker as packaging/copyright names it: "Copyright: YEAR HOLDER".
    file(STRINGS ${packaging}/../copyright copyright REGEX "^Copyright: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright: *" "" copyright "${copyright}")
    string(REGEX REPLACE "^[0-9, -]+ " "" company "${copyright}")
    if(copyright STREQUAL "" OR company STREQUAL copyright)
        message(FATAL_ERROR "packaging/copyright has no line \"Copyright: YEAR HOLDER\"")
    endif()

    # Variables of the configured files.
    set(netlocus_manifest ${out}/${target}.manifest)
    set(netlocus_icon ${icon})
    # FILEVERSION and PRODUCTVERSION take four numbers, missing ones counted as 0.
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
    configure_file(${packaging}/netlocus.manifest.in ${netlocus_manifest} @ONLY)
    configure_file(${packaging}/netlocus.rc.in ${out}/${target}.rc @ONLY)

    # windres reads the files that the script names without telling the build about them.
    set_source_files_properties(${out}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${icon};${netlocus_manifest}")
    target_sources(${target} PRIVATE ${out}/${target}.rc)
endfunction()
