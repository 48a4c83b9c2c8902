# cpack -G DEB (or TGZ) in a build folder packs what cmake --install installs.
set(CPACK_PACKAGE_NAME tallest-towers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Batch programs for the tallest tower of rotatable blocks and for counting-out rings")
set(CPACK_PACKAGE_DESCRIPTION
    "tower_closure and tower_sorted read tolvane.in in the working directory and report the\
 tallest tower of every case, by two methods that always agree; tower_explain reads the same file\
 and shows a tallest tower of every case, level by level; counting_out reads brindaloo.in\
 and reports, for every ring size, the least counting step that leaves element 2 last.")
set(CPACK_PACKAGE_CONTACT "tallest_towers developers <tallest-towers@localhost>")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The programs need only the C and C++ runtime libraries.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
