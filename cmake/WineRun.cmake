# Runs the Windows programs of a cross build under Wine: the tests (through CTest) and the
# programs that the build itself runs. The runner puts the Qt and compiler runtimes on the
# program's path and always names the Wine prefix, so no run falls back to ~/.wine.
find_package(Qt6 REQUIRED COMPONENTS Core)
set(SCANDECK_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
    "The Wine prefix that the build and its tests run in (scripts/wine-prefix.sh makes it)")

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE scandeck_cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE scandeck_thread_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(scandeck_cxx_runtime_dir "${scandeck_cxx_runtime}" DIRECTORY)
get_filename_component(scandeck_thread_runtime_dir "${scandeck_thread_runtime}" DIRECTORY)

# Wine sees the host's / as drive Z:.
set(scandeck_wine_path "")
foreach(dir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${scandeck_cxx_runtime_dir}"
        "${scandeck_thread_runtime_dir}")
    list(APPEND scandeck_wine_path "Z:${dir}")
endforeach()
string(REPLACE ";" "\\;" scandeck_wine_path "${scandeck_wine_path}")

set(scandeck_wine_runner "${CMAKE_BINARY_DIR}/wine-run.sh")
file(CONFIGURE OUTPUT "${scandeck_wine_runner}" @ONLY CONTENT [[#!/bin/sh
# Runs a Windows program of this build under Wine (made by cmake/WineRun.cmake).
export WINEPREFIX="${SCANDECK_WINE_PREFIX:-@SCANDECK_WINE_PREFIX@}"
export WINEPATH="@scandeck_wine_path@"
export WINEDEBUG="${WINEDEBUG:--all}"
# No program under test reaches this machine's sound card: Wine's sound drivers stay off, as in
# the scripts' wine_without_sound (scripts/lib/common.sh).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=d"
# The offscreen platform of the window tests reads its fonts from a folder: the Linux tests' own.
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/liberation}"
exec wine "$@"
]])
file(CHMOD "${scandeck_wine_runner}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${scandeck_wine_runner}")
