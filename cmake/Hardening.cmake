# Hardening for every target of the project, the static libraries included, so that whatever is
# linked into the editor, the port helper, the tool and the sound module is compiled the same way.
#
#   - stack protector and stack-clash probes on every function that needs them;
#   - _FORTIFY_SOURCE=2 in optimised builds (it needs the optimiser, and glibc warns without it);
#   - position-independent code: executables are PIE, the sound module and libraries PIC;
#   - full RELRO with immediate binding, so the GOT is read-only before main runs.
#
# It comes before any target is defined, since directory options only reach later targets.

include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE scandeck_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(FATAL_ERROR "The toolchain cannot link position-independent executables: "
        "${scandeck_pie_output}")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection)

# Any level the toolchain or CXXFLAGS brought along goes first, so that ours is the only one and
# an -O0 build has none (glibc's "requires compiling with optimization" warning breaks -Werror).
# Sanitizer builds go without: ASan and UBSan do not intercept the fortified __*_chk calls, so
# fortification would hide the very overflows they are run to find.
add_compile_options(-U_FORTIFY_SOURCE)
if(NOT SCANDECK_SANITIZE)
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro,-z,now)
