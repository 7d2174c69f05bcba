# The Debian package, built by `cpack -G DEB` in the build folder from what
# `cmake --install` puts in place. The library dependencies (Qt 6, the C++
# runtime) are found by dpkg-shlibdeps; POV-Ray, which renders the scenes, is
# recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbiscribe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orbiscribe developers <orbiscribe@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws molecular orbitals from MOPAC output for POV-Ray")
set(CPACK_PACKAGE_DESCRIPTION
  "Orbiscribe reads the output of a MOPAC semi-empirical calculation, evaluates one molecular orbital from Slater-type atomic orbitals on a lattice, finds the surface on which its absolute value equals a threshold, and writes the positive and negative lobes as a POV-Ray scene or a LightWave Modeler script, optionally with a ball-and-stick model of the molecule. It comes as a small window (orbiscribe) and as a command-line program (orbiscribe-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "povray")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, chemical-mime-data")
include(CPack)
