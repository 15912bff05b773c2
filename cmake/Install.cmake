# `cmake --install`: the library, its headers, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qvl_isdn)

install(TARGETS qvl_isdn EXPORT qvl_isdn INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/qvl_isdn TYPE INCLUDE)
install(EXPORT qvl_isdn NAMESPACE qvl_isdn:: FILE qvl_isdnConfig.cmake DESTINATION ${package_dir})

write_basic_package_version_file(qvl_isdnConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qvl_isdnConfigVersion.cmake DESTINATION ${package_dir})

# Its paths are relative to the file itself, so they hold under whatever prefix it is installed.
file(RELATIVE_PATH pc_to_include
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/qvl_isdn.pc.in qvl_isdn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qvl_isdn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
