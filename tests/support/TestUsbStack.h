#pragma once

// The USB3 tests never touch a real USB stack: the test process runs with the
// test libusb (tevra-camsim's libusb-1.0.so.0) first in LD_LIBRARY_PATH, so
// that Aravis, loaded with the camera library, talks to simulated cameras
// only. The dynamic loader reads LD_LIBRARY_PATH once, at start, so a process
// that lacks it runs itself again with it.

#include <string>

namespace tevratest {

// Call first in main. Returns only when the process already runs with the
// test libusb first in LD_LIBRARY_PATH; otherwise executes itself again with
// it (and returns the reason if that fails).
std::string runWithTestUsbStack(char** argv);

// The file the process's libusb_init comes from; empty when none is loaded.
std::string loadedLibusbPath();

// Whether that file is the test libusb.
bool testUsbStackLoaded();

}  // namespace tevratest
