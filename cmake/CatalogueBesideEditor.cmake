set(scandeck_catalogue ${PROJECT_SOURCE_DIR}/resources/DEDIrazud.ini)

# --- the catalogue beside the built editor, so a build tree runs like an installed one
# (The editor is left out of builds without the UI, such as the fuzz preset.)
if(TARGET scandeck)
    get_target_property(scandeck_bin_dir scandeck RUNTIME_OUTPUT_DIRECTORY)
    add_custom_command(OUTPUT ${scandeck_bin_dir}/DEDIrazud.ini
        COMMAND ${CMAKE_COMMAND} -E copy ${scandeck_catalogue} ${scandeck_bin_dir}/DEDIrazud.ini
        DEPENDS ${scandeck_catalogue}
        COMMENT "Copying the example catalogue beside the editor")
    add_custom_target(scandeck_catalogue DEPENDS ${scandeck_bin_dir}/DEDIrazud.ini)
    add_dependencies(scandeck scandeck_catalogue)
endif()
