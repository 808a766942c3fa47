# How a library is laid out and how a target takes its platform files.
#
# Headers: a library's interface is the headers in its include/ folder, the one folder that it
# gives its users (PUBLIC). A header that only the library's own files include stays beside
# them and is private: another library cannot include it. A test that checks a library's
# inner parts names the library's folder (scandeck_add_test's INTERNALS).
#
# Platform files: where the systems do one thing their own way, the two sides of one header
# Name.h are NamePosix.cpp and NameWindows.cpp, and a target names them once as Name
# (SIDES). A part that one system has not at all (the port helper and its client, sysfs) is no
# platform file: its files keep their names and are listed as POSIX_ONLY or WINDOWS_ONLY.
# No source file chooses a system with #if.

# scandeck_platform_sources(target [SIDES Name...] [POSIX_ONLY file...] [WINDOWS_ONLY file...])
function(scandeck_platform_sources target)
    cmake_parse_arguments(ARG "" "" "SIDES;POSIX_ONLY;WINDOWS_ONLY" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "scandeck_platform_sources(${target}): unknown ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(WIN32)
        set(side Windows)
        set(only ${ARG_WINDOWS_ONLY})
    else()
        set(side Posix)
        set(only ${ARG_POSIX_ONLY})
    endif()
    set(sources ${only})
    foreach(name IN LISTS ARG_SIDES)
        foreach(each_side Posix Windows)
            if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}${each_side}.cpp)
                message(FATAL_ERROR
                    "scandeck_platform_sources(${target}): ${name} has no ${name}${each_side}.cpp")
            endif()
        endforeach()
        list(APPEND sources ${name}${side}.cpp)
    endforeach()
    target_sources(${target} PRIVATE ${sources})
endfunction()

# The library `target`'s headers: its interface, the include/ folder beside its CMakeLists.txt,
# for its users; the folder itself for its own files (and the files generated from them). Where
# one folder holds two libraries, each has a folder of its own in include/, named as the second
# argument.
function(scandeck_headers target)
    set(interface ${CMAKE_CURRENT_SOURCE_DIR}/include)
    if(ARGC GREATER 1)
        set(interface ${interface}/${ARGV1})
    endif()
    target_include_directories(${target} PUBLIC ${interface} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
