# Two builds of one commit are the same byte for byte, wherever the tree lies and whenever it
# was checked out.
#
# The resource compiler's format 1 keeps no file times: later formats store each file's time of
# change, which in a fresh clone is the time of the clone. Format 1 has everything else the
# program reads from its resources (zlib compression in place of zstd).
set(SCANDECK_RCC_OPTIONS --format-version 1)
set(CMAKE_AUTORCC_OPTIONS ${SCANDECK_RCC_OPTIONS})

# The tree's and the build folder's paths, in __FILE__ and in debugging information, as relative
# ones. Debug builds keep them, so that a debugger finds the sources.
add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")

# The Windows linker writes the time of the link into every program and library.
if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
