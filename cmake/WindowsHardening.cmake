# Hardening for every target of the Windows build, as Windows' linker and MinGW-w64 offer it:
#
#   - ASLR with a 64-bit address space (--dynamicbase, --high-entropy-va) and DEP (--nxcompat);
#   - the stack protector on every function that needs it (libssp-0.dll ships with the program);
#   - _FORTIFY_SOURCE=2 in optimised builds.
#
# -fstack-clash-protection is left out: MinGW's GCC 12 stops with an internal compiler error on
# it. RELRO does not exist in PE files; the import table is read-only once loaded.

add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)

add_compile_options(-U_FORTIFY_SOURCE)
add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)

add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
