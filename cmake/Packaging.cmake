# cpack -G DEB (or TGZ) in a build folder packs what cmake --install installs.
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tallest tower of rotatable blocks, and counting-out rings")
# Debian wraps the extended description at 80 columns: its lines stay shorter.
set(CPACK_PACKAGE_DESCRIPTION
    "tower_closure and tower_sorted read a file of tower cases and report the\n\
tallest tower of every case, by two methods that agree wherever the answer is\n\
defined; tower_explain reads the same file and prints under each report a\n\
tallest tower, one line per level: the block, its base and its height.\n\
counting_out reads a file of ring sizes and reports, for every ring size, the\n\
least counting step that leaves element 2 last; counting_out_parallel answers\n\
such a file as counting_out does, spread over many cores or machines by GNU\n\
parallel. Each program reads the file named as its argument, standard input\n\
for -, or without one a file of a fixed name in the working directory\n\
(tolvane.in, brindaloo.in).")
# Whoever builds the package is its maintainer: Debian's packaging tools take that from DEBEMAIL
# and DEBFULLNAME, and so does the default here; without them, an address that is plainly a
# stand-in (example.org is reserved for that) and reaches nobody.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(default_maintainer "tallest-towers maintainer <$ENV{DEBEMAIL}>")
  endif()
else()
  set(default_maintainer "tallest-towers maintainer <tallest-towers@example.org>")
endif()
set(PACKAGE_MAINTAINER "${default_maintainer}"
    CACHE STRING "The maintainer of the Debian package, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# The programs need only the C and C++ runtime libraries.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# counting_out_parallel runs the parts of a file with GNU parallel.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS parallel)

# The changelog, in Debian's format and compressed as Debian wants it. The package is made by the
# project itself, a native package in Debian's terms (its version has no Debian revision), so the
# file is changelog.gz, not the changelog.Debian.gz of a package made from someone else's sources.
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
               @ONLY)
gzip_file(${PROJECT_BINARY_DIR}/packaging/changelog changelog_gz)
install(FILES ${changelog_gz} DESTINATION ${PACKAGE_DOCDIR})
include(CPack)
