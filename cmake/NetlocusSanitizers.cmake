# NETLOCUS_SANITIZE selects one sanitizer set for the whole build: "address" (ASan with UBSan),
# "thread" (TSan), or empty for none.
set(NETLOCUS_SANITIZE "" CACHE STRING "Sanitizers for the whole build: address, thread or empty")
if(NETLOCUS_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(NETLOCUS_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT NETLOCUS_SANITIZE STREQUAL "")
    message(FATAL_ERROR "NETLOCUS_SANITIZE must be address, thread or empty, not '${NETLOCUS_SANITIZE}'")
endif()
