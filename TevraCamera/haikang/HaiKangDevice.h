#pragma once

// HaiKangDevice: the one device handle of a camera object. Every call into the
// camera library goes through it. It owns at most one library handle and
// destroys it when it is destroyed (without closing the device first: the
// library's MV_CC_DestroyHandle releases an open device too).

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

namespace tevra {

class HaiKangDevice {
public:
    HaiKangDevice() = default;
    ~HaiKangDevice();
    HaiKangDevice(const HaiKangDevice&) = delete;
    HaiKangDevice& operator=(const HaiKangDevice&) = delete;

    static int enumerate(unsigned layers, deviceList* list);
    // The listing up to the first camera of that serial (MV_CC_EnumDevicesUntil).
    static int enumerateUntil(unsigned layers, const char* serial, deviceList* list);

    // Creates a handle for `record` and opens the device exclusively. On a
    // refused open the handle is destroyed again. CAM_E_CALL_ORDER when a handle
    // is already held, CAM_E_PARAMETER for a null record.
    int open(const deviceRecord* record);

    // The same for the GigE Vision camera at dotted IPv4 `address`, reached
    // without discovery (MV_CC_CreateHandleByAddress).
    int openAddress(const char* address);

    // The library handle, null while none is held: for the extensions' calls.
    void* libraryHandle() const { return handle; }

    // Closes the device and destroys the handle; the handle is gone afterwards
    // whatever the library says. CAM_E_NO_HANDLE when none is held.
    int close();

    // The library's optimal packet size into `size` (left untouched when the
    // library reports a failure code).
    int getOptimalPacketSize(unsigned* size);

    // Pass-throughs with the current handle, null or not.
    int startGrabbing();
    int stopGrabbing();
    int getImageBuffer(frameOut* frame, unsigned timeoutMs);
    int freeImageBuffer(frameOut* frame);
    int getImageBufferWithInfo(frameOut* frame, frameInfoOut* info, unsigned timeoutMs);
    int setIntValue(const char* name, std::int64_t value);
    int setEnumValue(const char* name, unsigned value);
    int getFloatValue(const char* name, floatValue* value);
    int setFloatValue(const char* name, float value);
    int setCommandValue(const char* name);

private:
    // Opens the handle just created; destroys it again on a refusal.
    int openCreated(int created);

    void* handle = nullptr;
};

}  // namespace tevra
