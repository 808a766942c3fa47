# Installation into one self-contained folder and the Debian package made from it.
#
#   cmake --install build/release            -> /opt/scandeck/{bin,lib,examples,share}
#   scripts/package.sh                       -> build/package/scandeck_<version>_<arch>.deb
#
# The folder holds the three executables and the catalogue beside them (the editor looks for
# DEDIrazud.ini beside its executable), the sound module in lib/, the example module and its
# scenario for the simulated drive, and the
# licence, the desktop entry and the icons under share/. The package moves them to /usr/share and adds the link
# /usr/bin/scandeck (packaging/DebianLayout.cmake).

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX ${SCANDECK_INSTALL_PREFIX} CACHE PATH "Installation folder" FORCE)
endif()

set(scandeck_icon_sizes 16 32 48 64 128 256)

include(${CMAKE_CURRENT_LIST_DIR}/CatalogueBesideEditor.cmake)

# --- executables
if(TARGET scandeck)
    install(TARGETS scandeck RUNTIME DESTINATION bin)
endif()
install(TARGETS scandeck-tool RUNTIME DESTINATION bin)
# The sound module, which the editor loads from ../lib when it plays its first sound.
if(TARGET scandeck_sound)
    install(TARGETS scandeck_sound LIBRARY DESTINATION lib
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# --- the port helper: executable by owner and group only; the group and the capabilities are
# given below for a plain install and by the package's postinst for the .deb.
if(NOT SCANDECK_HELPER_MODE STREQUAL "0750")
    message(FATAL_ERROR "The helper's install permissions below are those of mode 0750")
endif()
install(TARGETS scandeck-ports RUNTIME DESTINATION bin
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
install(CODE "
    set(capabilities [[${SCANDECK_HELPER_CAPABILITIES}+ep]])
    set(helper_owner [[${SCANDECK_HELPER_OWNER}:${SCANDECK_HELPER_GROUP}]])
    set(helper_group [[${SCANDECK_HELPER_GROUP}]])
    set(helper_mode [[${SCANDECK_HELPER_MODE}]])
")
install(CODE [[
    set(helper "${CMAKE_INSTALL_PREFIX}/bin/scandeck-ports")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)

    # The first folder, from the helper's up to /, that someone besides root could change (there
    # the helper could be moved aside or swapped), or nothing. Others may write a sticky folder,
    # such as /tmp, but cannot move what root put in it.
    function(scandeck_folder_open_to_others file result)
        file(REAL_PATH "${file}" folder)
        while(NOT folder STREQUAL "/")
            get_filename_component(folder "${folder}" DIRECTORY)
            # %f: the mode in hexadecimal, which math() reads
            execute_process(COMMAND stat -c "%u %f" "${folder}" OUTPUT_VARIABLE owner_mode
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
            if(failed)
                set(${result} "${folder}" PARENT_SCOPE)
                return()
            endif()
            string(REPLACE " " ";" owner_mode "${owner_mode}")
            list(GET owner_mode 0 owner)
            list(GET owner_mode 1 mode)
            math(EXPR writable_by_others "0x${mode} & 0x12") # group or others may write
            math(EXPR sticky "0x${mode} & 0x200")
            if(NOT owner STREQUAL "0" OR (writable_by_others AND NOT sticky))
                set(${result} "${folder}" PARENT_SCOPE)
                return()
            endif()
        endwhile()
        set(${result} "" PARENT_SCOPE)
    endfunction()

    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        # A staged install (the package among them): the target system does this.
    elseif(NOT uid STREQUAL "0")
        message(STATUS "Not installing as root, so the helper has no capabilities: the scandeck "
            "group can watch drives once root installs into a folder only root can write, or "
            "after the steps for a build tree in docs/INSTALL.md.")
    else()
        execute_process(COMMAND getent group ${helper_group} OUTPUT_QUIET
            RESULT_VARIABLE no_group)
        if(no_group)
            execute_process(COMMAND groupadd --system ${helper_group} COMMAND_ERROR_IS_FATAL ANY)
        endif()
        # A change of owner or group clears file capabilities, so they are set last.
        execute_process(COMMAND chown ${helper_owner} ${helper} COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND chmod ${helper_mode} ${helper} COMMAND_ERROR_IS_FATAL ANY)
        scandeck_folder_open_to_others("${helper}" open_folder)
        if(NOT open_folder STREQUAL "")
            message(WARNING "Not giving ${helper} its capabilities: ${open_folder} is not "
                "root's alone, so the helper could be moved or swapped there. Install into a "
                "folder that only root can write.")
        else()
            execute_process(COMMAND setcap ${capabilities} ${helper} RESULT_VARIABLE failed)
            if(failed)
                message(WARNING "Could not give ${helper} ${capabilities} (setcap from "
                    "libcap2-bin, a file system with extended attributes); monitoring reads "
                    "zeros until it is set.")
            endif()
        endif()
    endif()
]])

# --- the catalogue: the technician's own data once installed, so an existing one is kept
install(CODE "set(scandeck_catalogue [[${scandeck_catalogue}]])")
install(CODE [[
    set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/DEDIrazud.ini")
    if(EXISTS "${installed}")
        message(STATUS "Keeping: ${installed}")
    else()
        file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE FILE
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
            FILES "${scandeck_catalogue}")
    endif()
]])

# --- an example module to try the editor with, and a self-scan of it for the simulated drive
install(FILES ${PROJECT_SOURCE_DIR}/examples/example-module.bin
    ${PROJECT_SOURCE_DIR}/examples/selfscan-with-error.txt DESTINATION examples)

# --- the licence, where Debian keeps a package's (its copyright file)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/scandeck RENAME copyright)

# --- desktop entry and icons
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scandeck.desktop DESTINATION share/applications)
foreach(size ${scandeck_icon_sizes})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${size}x${size}/scandeck.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/scandeck.svg
    DESTINATION share/icons/hicolor/scalable/apps)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scandeck)
set(CPACK_PACKAGE_VENDOR ScanDeck)
set(CPACK_PACKAGE_CONTACT "ScanDeck maintainers <scandeck@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "self-scan script editor and self-scan monitor for Maxtor drives")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ScanDeck edits the self-scan script module of Maxtor hard drives and saves it\n"
    "with the sector checksums of the drive's controller family. It watches a drive\n"
    "on the secondary IDE channel run its self-scan by reading the task-file\n"
    "registers (read-only) through a small helper that only members of the group\n"
    "scandeck may run.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${SCANDECK_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts use setcap, groupadd and groupdel.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, passwd")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/postinst.in
    ${CMAKE_BINARY_DIR}/packaging/debian/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebianLayout.cmake)
include(CPack)
