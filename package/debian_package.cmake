# The Debian packages, made by `cpack -G DEB` in the build folder (scripts/package does it), one for each install
# component, under /usr: kelvor_<version>_amd64.deb with the window, kelvor-calc and what they carry, and
# python3-kelvor_<version>_amd64.deb with the Python module. Their dependencies are the shared libraries that
# dpkg-shlibdeps finds in the programs and the module; besides, kelvor needs the window's font and recommends
# bash-completion, and python3-kelvor needs Debian's Python 3 and numpy.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE kelvor)
set(CPACK_DEBIAN_KELVOR_PACKAGE_NAME kelvor)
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
set(CPACK_DEBIAN_KELVOR_PACKAGE_DEPENDS fonts-wine)
# kelvor-calc's tab completion needs bash's completion scripts, which Debian installs only with bash-completion.
set(CPACK_DEBIAN_KELVOR_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_KELVOR_DESCRIPTION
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
references beside the results, as text or CSV. The package python3-kelvor
holds the same calculation as a Python module.")

# The module is built for the python3 of this Debian release (its file name says 3.11) and calls numpy's C
# interface (its ABI 9); the byte-compiled files are made at installation and removed with the package.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kelvor)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${KELVOR_PYTHON_DEPENDS}, python3-numpy, python3-numpy-abi9")
# The pandas DataFrames of Sweep.to_pandas() and the progress bars of progress=True.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-pandas, python3-tqdm")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_LIST_DIR}/python3-kelvor/postinst;${CMAKE_CURRENT_LIST_DIR}/python3-kelvor/prerm")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "Python module of the Kelvor calculator for moving-magnet actuators
The module kelvor gives Python 3 scripts and notebooks the calculation of
Kelvor, the calculator of an axially magnetised magnet on the axis of a
differential solenoid: the eight results of a design bit for bit as the
Kelvor window and kelvor-calc compute them, as numpy extended-precision
values, sweeps and grids of designs as numpy columns (and pandas
DataFrames), the design that maximises or minimises a result within limits,
and converged references. Studies run on every core, and Ctrl+C stops them.")
include(CPack)
