# make package: Debian packages from the install components, with CPack's DEB
# generator. One package per run-time library (named after its SONAME, as
# Debian policy asks), the development files, the tool, the simulator, the
# Python module and the GStreamer plugin. The version is the project's.
#
# Dependencies are computed: dpkg-shlibdeps reads what each program and
# library needs (ELF NEEDED) and finds the Debian package of each; our own
# libraries are resolved through the shlibs lines this file writes (shipped in
# each library package as its shlibs control file, and given to dpkg-shlibdeps
# as debian/shlibs.local by cmake/DebianShlibsLocal.cmake). The development
# package depends on the library packages and on the package that holds the
# OpenCV development files we found; the Python module on the interpreter's
# version and the package that holds the numpy it imports.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevracamera)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "TevraCamera developers <tevracamera@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/debs)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

set(tevraDebLibraries)
set(tevraShlibsLocal "")
function(tevra_deb_library component target summary)
  get_target_property(soversion ${target} SOVERSION)
  get_target_property(outputName ${target} OUTPUT_NAME)
  if(NOT outputName)
    set(outputName ${target})
  endif()
  string(TOLOWER "lib${outputName}${soversion}" package)
  string(TOUPPER ${component} var)
  set(CPACK_DEBIAN_${var}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${var}_PACKAGE_SECTION libs PARENT_SCOPE)
  set(CPACK_COMPONENT_${var}_DESCRIPTION "${summary}" PARENT_SCOPE)
  set(line "lib${outputName} ${soversion} ${package} (>= ${PROJECT_VERSION})\n")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/${component}/shlibs "${line}")
  set(CPACK_DEBIAN_${var}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/${component}/shlibs PARENT_SCOPE)
  set(tevraShlibsLocal "${tevraShlibsLocal}${line}" PARENT_SCOPE)
  get_target_property(binaryDir ${target} BINARY_DIR)
  set(tevraPrivateDirs ${tevraPrivateDirs} ${binaryDir} PARENT_SCOPE)
endfunction()

tevra_deb_library(libtevracamera TevraCamera "TevraCamera: one interface to GigE Vision and USB3 Vision cameras
 libTevraCamera.so, the library a host links: list cameras by serial, open
 one, set trigger, exposure, gain and pixel format, fetch frames as OpenCV
 matrices.")
tevra_deb_library(libtevracamsdk tevracamsdk "TevraCamera: camera library
 libtevracamsdk.so, the MV_CC_ functions under TevraCamera, with its providers:
 simulated cameras, and real cameras through Aravis.")
tevra_deb_library(libtevralog tevralog "TevraCamera: log module
 libtevralog.so, the log lines of TevraCamera and its camera library, over
 spdlog.")
tevra_deb_library(libtevrahostsupport tevrahostsupport "TevraCamera: host support
 libtevrahostsupport.so, what hosts of TevraCamera stand on: the reconnecting
 camera, status text, pixel-format and trigger names, camera facts.")
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs.local "${tevraShlibsLocal}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${tevraPrivateDirs})
set(CPACK_TEVRA_SHLIBS_LOCAL ${PROJECT_BINARY_DIR}/debian/shlibs.local)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianShlibsLocal.cmake)

set(tevraComponents libtevracamera libtevracamsdk libtevralog libtevrahostsupport dev)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtevracamera-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "TevraCamera: development files
 Headers, CMake package (find_package(TevraCamera)) and pkg-config files
 (tevracamera, tevrahostsupport) of TevraCamera and its host support.")
set(CPACK_COMPONENT_DEV_DEPENDS libtevracamera libtevracamsdk libtevralog libtevrahostsupport)
# The package of the OpenCV development files found (their CMake package and
# opencv4.pc, which our CMake package and .pc files name).
execute_process(COMMAND dpkg-query -S ${OpenCV_DIR}/OpenCVConfig.cmake OUTPUT_VARIABLE tevraOpenCvOwner
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE ":.*" "" tevraOpenCvOwner "${tevraOpenCvOwner}")
string(REGEX REPLACE ",.*" "" tevraOpenCvOwner "${tevraOpenCvOwner}")
if(tevraOpenCvOwner)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ${tevraOpenCvOwner})
endif()

if(TARGET tevracam)
  list(APPEND tevraComponents tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tevracam)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION video)
  set(CPACK_COMPONENT_TOOLS_DESCRIPTION "TevraCamera: command-line tool
 tevracam lists, inspects, records and shows GigE Vision and USB3 Vision
 cameras (and simulated ones) through TevraCamera.")
endif()

if(TARGET tevra-camsim)
  list(APPEND tevraComponents camsim)
  set(CPACK_DEBIAN_CAMSIM_PACKAGE_NAME tevra-camsim)
  set(CPACK_DEBIAN_CAMSIM_PACKAGE_SECTION video)
  set(CPACK_COMPONENT_CAMSIM_DESCRIPTION "TevraCamera: camera simulator
 tevra-camsim serves a camera's own GenICam description over GigE Vision or
 USB3 Vision, for tests without hardware. Its test libusb (for USB3 Vision
 hosts, loaded through LD_LIBRARY_PATH) lies in a directory of its own, off
 the default library path.")
endif()

if(TEVRA_PYTHON_FOUND)
  list(APPEND tevraComponents python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tevracamera)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "TevraCamera: Python 3 module
 The tevracamera module: cameras of TevraCamera from Python, frames as NumPy
 arrays.")
  # The module is built for one interpreter version; numpy is imported by it.
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(*sys.version_info[:2])"
                  OUTPUT_VARIABLE tevraPythonVersion OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(tevraPythonVersion)
  list(GET tevraPythonVersion 0 tevraPythonMajor)
  list(GET tevraPythonVersion 1 tevraPythonMinor)
  math(EXPR tevraPythonNextMinor "${tevraPythonMinor} + 1")
  set(tevraPythonDepends "python3 (>= ${tevraPythonMajor}.${tevraPythonMinor})"
                         "python3 (<< ${tevraPythonMajor}.${tevraPythonNextMinor})")
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy; print(numpy.__file__)"
                  OUTPUT_VARIABLE tevraNumpyFile ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-query -S ${tevraNumpyFile} OUTPUT_VARIABLE tevraNumpyOwner
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" tevraNumpyOwner "${tevraNumpyOwner}")
  if(tevraNumpyOwner)
    list(APPEND tevraPythonDepends ${tevraNumpyOwner})
  endif()
  list(JOIN tevraPythonDepends ", " CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS)
endif()

if(TEVRA_GST_FOUND)
  list(APPEND tevraComponents gst)
  set(CPACK_DEBIAN_GST_PACKAGE_NAME gstreamer1.0-tevracamera)
  set(CPACK_DEBIAN_GST_PACKAGE_SECTION video)
  set(CPACK_COMPONENT_GST_DESCRIPTION "TevraCamera: GStreamer plugin
 The tevracamsrc element and its device provider: cameras of TevraCamera as a
 GStreamer source.")
endif()

# Only these components are packaged: whatever else installs (nothing, today)
# stays out, and the test-control library is installed by no component.
set(CPACK_COMPONENTS_ALL ${tevraComponents})
set(CPACK_TEVRA_ELF_COMPONENTS ${tevraComponents})
list(REMOVE_ITEM CPACK_TEVRA_ELF_COMPONENTS dev)
include(CPack)
