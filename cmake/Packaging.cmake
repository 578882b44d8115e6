# cmake --install: the libraries, the public headers, a CMake package
# (find_package(TevraCamera CONFIG) -> TevraCamera::TevraCamera and
# TevraCamera::HostSupport), tevracamera.pc and tevrahostsupport.pc.
# Every file belongs to an install component, one per Debian package
# (cmake/DebianPackages.cmake); the test-control library belongs to none.
include(CMakePackageConfigHelpers)

# Each run-time library in a component of its own (its Debian package), its
# unversioned name link in the development component.
foreach(library TevraCamera tevralog tevracamsdk tevrahostsupport)
  string(TOLOWER "lib${library}" component)
  install(TARGETS ${library}
          EXPORT TevraCameraTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component} NAMELINK_COMPONENT dev
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()
install(FILES TevraCamera/include/TevraCamera.h TevraCamera/include/TevraCameraExtensions.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(DIRECTORY hostsupport/include/tevrahost DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES logmodule/include/tevralog/TevraLog.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tevralog COMPONENT dev)
# The camera library's own interface and records, for those who extend it
# (the test-control header stays in the build tree).
install(FILES camsdk/include/tevracamsdk/CameraLibrary.h camsdk/include/tevracamsdk/DeviceRecords.h
              camsdk/include/tevracamsdk/FrameInfoRecords.h
              camsdk/include/tevracamsdk/PixelFormats.h camsdk/include/tevracamsdk/StatusCodes.h
              camsdk/include/tevracamsdk/FeatureNodes.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tevracamsdk COMPONENT dev)

set(TEVRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TevraCamera)
install(EXPORT TevraCameraTargets NAMESPACE TevraCamera:: DESTINATION ${TEVRA_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/TevraCameraConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/TevraCameraConfig.cmake
                              INSTALL_DESTINATION ${TEVRA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TevraCameraConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TevraCameraConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TevraCameraConfigVersion.cmake
        DESTINATION ${TEVRA_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix from where it lies, so that an install with
# `cmake --install --prefix` elsewhere than the configured prefix still works.
file(RELATIVE_PATH TEVRA_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TEVRA_PC_TO_PREFIX "${TEVRA_PC_TO_PREFIX}")
configure_file(cmake/tevracamera.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tevracamera.pc @ONLY)
configure_file(cmake/tevrahostsupport.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tevrahostsupport.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tevracamera.pc ${CMAKE_CURRENT_BINARY_DIR}/tevrahostsupport.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

include(cmake/ManPages.cmake)
include(cmake/DebianPackages.cmake)
