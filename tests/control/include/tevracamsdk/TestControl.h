#pragma once

// Test control of the camera library: lets a test (or a fuzzer) replace the
// simulated cameras, make library calls fail, feed raw device and frame records,
// fire line triggers and read counters. It lives in a library of its own,
// libtevracamsdk-test (CMake target tevracamsdk-test, tests/control/), which
// is never installed: loading it installs a call observer in the camera
// library's front and puts its own simulated cameras in the sim provider's
// place.
//
// All functions are thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"
#include "tevracamsdk/RawFrame.h"

namespace camtest {

// Back to a fresh process's state: providers from TEVRA_PROVIDERS, simulated
// cameras from TEVRA_SIM_CAMERAS, no faults, no raw device list, no pending raw
// frames, packet sizes at their defaults, call counters and call log cleared.
// Handles still alive are left as they are.
CAMSDK_API void reset();

// Replaces the simulated cameras (grammar of TEVRA_SIM_CAMERAS:
// TYPE:SERIAL[:WIDTHxHEIGHT[:FPS[:FORMATS]]], comma-separated). Malformed entries
// are logged (warning, through the log module) and skipped. Returns the number
// of cameras now listed.
CAMSDK_API int setSimCameras(const std::string& cameraList);

// --- Fault injection -------------------------------------------------------

// The next `count` calls of `function` (its name, e.g. "MV_CC_OpenDevice") fail
// with `status` and do nothing else, except MV_CC_DestroyHandle, which still
// releases the handle (the handle is always gone after it).
CAMSDK_API void failNext(const std::string& function, unsigned count, int status);

// Called before every MV_CC_ call with the function's name; a non-zero result
// fails that call as failNext does. An empty function removes the hook.
CAMSDK_API void setFaultHook(std::function<int(const char* function)> hook);

CAMSDK_API void clearFaults();

// --- Observing calls -------------------------------------------------------

// Calls of `function` since the last reset() or resetCalls(); "" counts all.
CAMSDK_API unsigned callCount(const std::string& function = "");

// While recording, every MV_CC_ call is logged as its name followed by its
// feature name and value where it has them, e.g.
//   "MV_CC_SetEnumValue TriggerSource 7", "MV_CC_SetFloatValue TriggerDelay 5000",
//   "MV_CC_SetCommandValue TriggerSoftware", "MV_CC_GetImageBuffer 1000".
// Floats are printed with "%g".
CAMSDK_API void recordCalls(bool on);
CAMSDK_API std::vector<std::string> calls();
CAMSDK_API void resetCalls();

// --- Raw device records ----------------------------------------------------

// From now on MV_CC_EnumDevices returns exactly these: deviceCount = `count`
// (which may exceed 256), and the first min(records.size(), 256) pointers to
// copies of the given records, a null entry staying null. Records may be
// malformed (any transport type, serial arrays without NUL).
CAMSDK_API void setRawDeviceList(std::uint32_t count, const std::vector<const deviceRecord*>& records);
CAMSDK_API void clearRawDeviceList();

// The record the sim provider lists for `serial`, to be copied and altered by a
// test. False when no simulated camera has that serial.
CAMSDK_API bool simDeviceRecord(const std::string& serial, deviceRecord& out);

// --- Simulated cameras -----------------------------------------------------

// What MV_CC_GetOptimalPacketSize reports for a simulated GigE camera (default
// 1500). A value of 0 or below is returned as it is.
CAMSDK_API bool setOptimalPacketSize(const std::string& serial, int size);

// A trigger on input line `line` (0 to 3, or 13) of a simulated camera. It yields
// a frame when the camera is grabbing with TriggerMode On and that TriggerSource.
// Returns CAM_OK, or CAM_E_NO_DEVICE for an unknown serial.
CAMSDK_API int fireLineTrigger(const std::string& serial, unsigned line);

// Unplugs (`lost` true) or plugs back (false) a simulated camera. While
// unplugged it is not listed and cannot be opened, and a device open on it is
// lost: the library answers CAM_E_DEVICE_LOST on its handle (a fetch already
// waiting ends with it at once) until the handle is closed. CAM_E_NO_DEVICE
// for an unknown serial.
CAMSDK_API int setCameraLost(const std::string& serial, bool lost);

// The next MV_CC_GetImageBuffer on the camera's stream lends this frame (a
// buffer of bufferBytes holding `content`, then 0x5A, or a null buffer) instead of a
// simulated one, once per injection, in injection order. The frame is lent and
// returned like any other. CAM_E_NO_DEVICE for an unknown serial.
CAMSDK_API int injectFrame(const std::string& serial, const RawFrame& frame);

// The current value of a feature of a simulated camera as the camera holds it
// (enumerations and integers as their numbers). False when the camera or the
// feature does not exist.
CAMSDK_API bool simFeatureValue(const std::string& serial, const std::string& feature, double& value);

// Selectors as real cameras have them, on a simulated camera (until the camera
// list is replaced). A feature under a selector is held once per entry.
struct SimSelectors {
    // TriggerSelector's entries, the first one selected; each with its own
    // TriggerMode, TriggerSource, TriggerDelay and TriggerSoftware (which fires
    // the selected trigger). Each trigger that is on needs a trigger of its own
    // source for every frame, except AcquisitionStart, which when on holds
    // every frame until it fires once after grabbing starts. Empty: one
    // trigger and no TriggerSelector, as a camera has by default.
    std::vector<std::string> triggers;
    bool triggerSelectorReadOnly = false;
    // GainSelector's entries, the first one selected; each with its own Gain
    // and GainAuto. Empty: no GainSelector.
    std::vector<std::string> gains;
    // TriggerSoftware takes a write only while the selected trigger is On with
    // source Software.
    bool softwareTriggerNeedsSoftwareSource = false;
};

// Gives the camera these selectors; the features under them are back at their
// power-on values. CAM_E_NO_DEVICE for an unknown serial.
CAMSDK_API int setSimSelectors(const std::string& serial, const SimSelectors& selectors);

// Writes an enumeration entry by name as the camera itself takes it, past the
// camera library's conventions (no selector is chosen): what another program
// leaves behind, e.g. TriggerSelector AcquisitionStart then TriggerMode On.
CAMSDK_API int setSimEnumEntry(const std::string& serial, const std::string& feature, const std::string& entry);

// The name of the entry an enumeration holds, under the selector as it is.
CAMSDK_API int simEnumEntry(const std::string& serial, const std::string& feature, std::string& entry);

// --- Counters --------------------------------------------------------------

struct Counters {
    std::size_t buffersLent = 0;   // lent by MV_CC_GetImageBuffer and not yet handed back
    std::size_t handlesAlive = 0;  // created and not yet destroyed
    std::size_t devicesOpen = 0;   // opened and not yet closed
};
CAMSDK_API Counters counters();

}  // namespace camtest
