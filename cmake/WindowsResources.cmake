# The icon and the version information of ScanDeck's Windows programs (resources/
# windows-program.rc.in), compiled with MinGW's windres. The version is the project's.
enable_language(RC)

set(scandeck_company "ScanDeck")
set(scandeck_copyright "Copyright (c) 2026 The ScanDeck maintainers. MIT License.")

# $1: the program's target, whose output name is the file name; $2: its description.
function(scandeck_windows_resources target description)
    set(scandeck_program ${target})
    set(scandeck_description "${description}")
    set(scandeck_icon ${PROJECT_SOURCE_DIR}/resources/scandeck.ico)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows-program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${scandeck_icon})
    target_sources(${target} PRIVATE ${rc})
endfunction()
