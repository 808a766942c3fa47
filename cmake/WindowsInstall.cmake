# Installation for Windows into one flat folder, from which the installer is made
# (packaging/windows/scandeck.nsi, by scripts/windows-installer.sh):
#
#   scandeck.exe, scandeck-tool.exe, scandeck-sound.dll, DEDIrazud.ini, qt.conf, README.md,
#   LICENSE, the Qt and MinGW runtime libraries, the Qt plug-ins in platforms/, styles/ and
#   imageformats/, and in examples/ the example module and the scenarios for the simulated drive.
#
# qt.conf fixes Qt's prefix to the program's folder, so that Qt looks for plug-ins beside the
# program only.

include(${CMAKE_CURRENT_LIST_DIR}/CatalogueBesideEditor.cmake)

install(TARGETS scandeck-tool RUNTIME DESTINATION .)
if(TARGET scandeck)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    install(TARGETS scandeck RUNTIME DESTINATION .)
    install(TARGETS scandeck_sound LIBRARY DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
    install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> DESTINATION imageformats)
endif()

# The compiler's runtime: C++ library, unwinder, threads and the stack protector's checks.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}")
        message(FATAL_ERROR "The compiler does not know where ${runtime} is")
    endif()
    install(FILES ${runtime_path} DESTINATION .)
endforeach()

install(FILES ${scandeck_catalogue} ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf
    ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# Every scenario in examples/ (its CMakeLists.txt is none).
file(GLOB scandeck_scenarios ${PROJECT_SOURCE_DIR}/examples/*.txt)
list(FILTER scandeck_scenarios EXCLUDE REGEX "/CMakeLists\\.txt$")
install(FILES ${PROJECT_SOURCE_DIR}/examples/example-module.bin ${scandeck_scenarios}
    DESTINATION examples)

# The installer, with the project's version in its name and its pages, from the staged install
# and the file list that scripts/windows-installer.sh makes before it builds this target. The
# script reads the installer's path from installer-path.txt.
find_program(SCANDECK_MAKENSIS makensis)
set(scandeck_installer ${CMAKE_BINARY_DIR}/ScanDeck-Setup-${PROJECT_VERSION}.exe)
add_custom_target(installer
    COMMAND ${SCANDECK_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${CMAKE_BINARY_DIR}/stage
        -DFILES=${CMAKE_BINARY_DIR}/installer-files.nsh -DSOURCE=${PROJECT_SOURCE_DIR}
        -DOUTFILE=${scandeck_installer}
        ${PROJECT_SOURCE_DIR}/packaging/windows/scandeck.nsi
    COMMENT "Making ${scandeck_installer}"
    VERBATIM)
file(WRITE ${CMAKE_BINARY_DIR}/installer-path.txt "${scandeck_installer}\n")
