# The Debian package, built by `cpack -G DEB` in the build folder from what
# `cmake --install` puts in place. The library dependencies (Qt 6, Cairo, the
# C++ runtime) are found by dpkg-shlibdeps; POV-Ray, which renders the
# pictures, is recommended. lintian judges the package in the install test.
#
# Whoever builds a package to hand on names themselves as its maintainer:
#   cmake ... -DORBISCRIBE_PACKAGE_MAINTAINER="Jane Doe <jane@lab.example.org>"
# The default is a placeholder on a reserved domain (.example), which says
# so to anyone who reads it and which lintian takes as an address.
set(ORBISCRIBE_PACKAGE_MAINTAINER "Orbiscribe maintainers <maintainers@orbiscribe.example>"
  CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbiscribe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORBISCRIBE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBISCRIBE_PACKAGE_MAINTAINER}")
# The summary and the lines below it (CPack puts the summary first), each at
# most 80 characters (Debian policy).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws molecular orbitals as pictures, scenes, meshes and web pages")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orbiscribe reads MOPAC output (MOPAC 2016 and later, or classic .mno),
Molden files, formatted checkpoints (.fchk) and cube files from Psi4, ORCA,
Gaussian, xtb or NWChem. It evaluates one molecular orbital on a lattice,
finds the surface on which its absolute value equals a threshold, and
writes the positive and negative lobes as a picture rendered by POV-Ray, a
POV-Ray scene, a LightWave script, glTF, OBJ, PLY, a cube file or a
self-contained web page, optionally with the molecule as balls and sticks.
.
It comes as a command-line program (orbiscribe-cli), a 3D viewer of a
run's orbitals (orbiscribe-view) and the classic form (orbiscribe).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "povray")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, chemical-mime-data")
include(CPack)
