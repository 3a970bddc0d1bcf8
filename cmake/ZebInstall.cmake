# Installs headers, libraries and a CMake package, so that an application can write
#   find_package(zeb REQUIRED)
#   target_link_libraries(app PRIVATE zeb::numerics)
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS ${ZEB_LIBRARY_TARGETS} EXPORT zebTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT zebTargets NAMESPACE zeb:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)

configure_package_config_file(cmake/zebConfig.cmake.in "${PROJECT_BINARY_DIR}/zebConfig.cmake"
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/zebConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/zebConfig.cmake" "${PROJECT_BINARY_DIR}/zebConfigVersion.cmake"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
# The resource helper, so that applications compile their own pictures in as named resources.
install(FILES cmake/ZebResources.cmake cmake/ZebResourceSource.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeb)
