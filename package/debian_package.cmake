# The Debian package, made by `cpack -G DEB` in the build folder (scripts/package does it): kelvor_<version>_amd64.deb
# with everything the install rules put in place, under /usr. Its dependencies are the shared libraries that
# dpkg-shlibdeps finds in the two programs, and the window's font; it recommends bash-completion.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvor developers")
set(CPACK_PACKAGING_INSTALL_PREFIX ${KELVOR_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wine)
# kelvor-calc's tab completion needs bash's completion scripts, which Debian installs only with bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "calculator for moving-magnet actuators
Kelvor calculates an axially magnetised ring or cylinder magnet on the axis
of a differential solenoid: two identical coils wound in opposite senses, in
series, with a gap between them. From thirteen design quantities of the
magnet, the coils and the supply it gives the turns of one coil, the
resistance and the inductance of the solenoid, the current, the power, the
force on the magnet, and the force per ampere and per watt, computed in
80-bit extended precision.
.
The package holds the Russian-language window, kelvor, and kelvor-calc, the
same calculation from the command line: one design, sweeps of inputs over
ranges and grids (in shards, for runs on many machines), a search for the
design that maximises or minimises a result within limits, and converged
references beside the results, as text or CSV.")
include(CPack)
