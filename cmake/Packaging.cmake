# CPack: a Debian package and a tarball of everything the install rules
# install (`cpack` in the build folder, `cpack -G DEB` for the .deb alone, or
# `make package`).
set(ZORKRN_PACKAGE_CONTACT "ZORKRNItfTextUtilities maintainers <zorkrn-maintainers@example.org>"
    CACHE STRING "The packages' maintainer, as \"Name <address>\"")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME ${ZORKRN_PACKAGE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZORKRN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "migration of C++ source code to interfaces: zorkrn-migrate and its library")
# The long description, wrapped as Debian's control files want it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zorkrn-migrate reads parameter files that list classes, the interfaces\n"
  "they migrate to and words to replace, and rewrites whole C++ source\n"
  "trees: it previews the changes as a unified diff, rewrites files in place\n"
  "or into another folder, or checks in CI that nothing is left to migrate.\n"
  "\n"
  "The package also holds the C++17 libraries that do the migration\n"
  "(ZORKRNItfTextUtilities and its foundation MYXCORE), their headers, a\n"
  "CMake package, a pkg-config file and the manual page zorkrn-migrate(1).")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: computed by dpkg-shlibdeps from the binaries; the package's own
# libraries get a shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
