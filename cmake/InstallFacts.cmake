# What an installed system gives the port helper, stated once: the install (cmake/Install.cmake),
# the package's postinst (packaging/debian/postinst.in), the package test (through
# install-facts.sh in the build folder) and the emulated-drive probe (compile definitions) all
# take them from here.
set(SCANDECK_INSTALL_PREFIX /opt/scandeck)
# Raw access to the channel's ports, and reading the controller's files in /sys where the kernel
# locks them down; the helper gives up both as soon as it holds its ports.
set(SCANDECK_HELPER_CAPABILITIES cap_dac_read_search,cap_sys_rawio)
set(SCANDECK_HELPER_OWNER root)
# Only this group (and root) may run the helper.
set(SCANDECK_HELPER_GROUP scandeck)
set(SCANDECK_HELPER_MODE 0750)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/install-facts.sh @ONLY CONTENT [[
# The port helper's install-time facts (cmake/InstallFacts.cmake), for the scripts.
prefix=@SCANDECK_INSTALL_PREFIX@
helper_capabilities=@SCANDECK_HELPER_CAPABILITIES@
helper_owner=@SCANDECK_HELPER_OWNER@
helper_group=@SCANDECK_HELPER_GROUP@
helper_mode=@SCANDECK_HELPER_MODE@
]])
