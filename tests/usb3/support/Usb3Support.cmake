# tevra_usb3_support: simulated USB3 Vision cameras (tevra-camsim --usb3
# processes) and the test libusb in LD_LIBRARY_PATH, shared by the USB3 tests
# and the USB3 benchmark.
if(NOT TARGET tevra_usb3_support AND TARGET tevra-camsim)
  set(_usb3support ${CMAKE_CURRENT_LIST_DIR})
  add_library(tevra_usb3_support STATIC
    ${_usb3support}/HostProcess.cpp
    ${_usb3support}/TestUsbStack.cpp
    ${_usb3support}/Usb3Simulator.cpp)
  target_include_directories(tevra_usb3_support PUBLIC ${_usb3support})
  target_compile_definitions(tevra_usb3_support PUBLIC
    TEVRA_CAMSIM_PROGRAM="$<TARGET_FILE:tevra-camsim>"
    TEVRA_CAMSIM_LIBUSB_DIR="${TEVRA_CAMSIM_LIBUSB_DIR}"
    TEVRA_ZOO_DIR="${PROJECT_SOURCE_DIR}/tests/cameras")
  target_link_libraries(tevra_usb3_support PUBLIC ${CMAKE_DL_LIBS} tevra_camsim_usb3wire)
  add_dependencies(tevra_usb3_support tevra-camsim tevra_camsim_libusb)
  tevra_warnings(tevra_usb3_support)
endif()
