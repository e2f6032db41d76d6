# Every header of a product library compiles on its own, and all of them compile together in one
# unit: a header that leans on what its includer happened to include first, or two headers that
# define the same name, fail the build rather than a later includer.
#
# netlocus_check_headers(TARGET) takes the headers from TARGET's own sources (those in its source
# folder, so not what uic or moc generate), writes one translation unit per header and one with
# all of them, and compiles them as the object library TARGET_headers in the normal build, with
# TARGET's include folders, definitions and libraries. Nothing links the objects. Only where
# NETLOCUS_CHECK_HEADERS is on (by default in a build with the tests).
function(netlocus_check_headers target)
    if(NOT NETLOCUS_CHECK_HEADERS)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(check_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers")
    set(units)
    set(all_includes)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE
                   OUTPUT_VARIABLE header)
        cmake_path(IS_PREFIX source_dir "${header}" NORMALIZE in_source_dir)
        if(NOT in_source_dir)
            continue()
        endif()
        cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE relative)
        string(MAKE_C_IDENTIFIER "${relative}" unit_name)
        set(unit "${check_dir}/${unit_name}.cpp")
        file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${header}\"\n" @ONLY)
        list(APPEND units "${unit}")
        string(APPEND all_includes "#include \"${header}\"\n")
    endforeach()
    if(NOT units)
        message(FATAL_ERROR "netlocus_check_headers: ${target} lists no headers of its own")
    endif()
    set(all_unit "${check_dir}/all_headers.cpp")
    file(CONFIGURE OUTPUT "${all_unit}" CONTENT "${all_includes}" @ONLY)

    add_library(${target}_headers OBJECT ${units} ${all_unit})
    target_include_directories(${target}_headers PRIVATE
                               $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_headers PRIVATE
                               $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    # The libraries' own usage requirements (Qt's include folders among them); linking also
    # orders the check after TARGET, whose generated headers (uic's) the headers may include.
    target_link_libraries(${target}_headers PRIVATE ${target})
    netlocus_warnings(${target}_headers)
endfunction()
