# Install rules: both libraries, the headers under include/ZORKRNItfTextUtilities/,
# a CMake package configuration and a pkg-config file.
include(CMakePackageConfigHelpers)

set(ZORKRN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZORKRNItfTextUtilities)
set(ZORKRN_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ZORKRNItfTextUtilities)

# The header file sets land flat in one folder, which the exported targets
# then name as their include folder.
install(TARGETS MYXCORE ZORKRNItfTextUtilities
  EXPORT ZORKRNItfTextUtilitiesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${ZORKRN_HEADER_DIR})

install(EXPORT ZORKRNItfTextUtilitiesTargets
  NAMESPACE ZORKRNItfTextUtilities::
  DESTINATION ${ZORKRN_CONFIG_DIR})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/ZORKRNItfTextUtilitiesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilitiesConfig.cmake
  INSTALL_DESTINATION ${ZORKRN_CONFIG_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilitiesConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilitiesConfig.cmake
  ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilitiesConfigVersion.cmake
  DESTINATION ${ZORKRN_CONFIG_DIR})

# The .pc file finds its prefix from its own place, so an installed tree can
# be moved (or installed with `cmake --install --prefix`).
file(RELATIVE_PATH ZORKRN_PC_TO_PREFIX
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZORKRNItfTextUtilities.pc.in
  ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilities.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ZORKRNItfTextUtilities.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The licence and the user's documents (the tool's reference and the
# parameter file's format; the tool installs checks.md), in the documents
# folder that Debian names after the package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/reference.md
              ${PROJECT_SOURCE_DIR}/docs/parameter-file.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZORKRN_PACKAGE_NAME})
