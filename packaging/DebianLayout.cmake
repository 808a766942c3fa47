# CPack runs this after staging the install tree and before it packs it: in the .deb the desktop
# entry and the icons go where the desktop looks for them, the licence where Debian keeps it
# (/usr/share/doc/scandeck/copyright), and the editor gets a link on the PATH.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")

file(MAKE_DIRECTORY "${root}/usr/share" "${root}/usr/bin")
foreach(folder applications doc icons)
    file(RENAME "${root}${prefix}/share/${folder}" "${root}/usr/share/${folder}")
endforeach()
file(GLOB left_over "${root}${prefix}/share/*")
if(left_over)
    message(FATAL_ERROR "Files under ${prefix}/share the package does not place: ${left_over}")
endif()
file(REMOVE_RECURSE "${root}${prefix}/share")
file(CREATE_LINK "${prefix}/bin/scandeck" "${root}/usr/bin/scandeck" SYMBOLIC)
