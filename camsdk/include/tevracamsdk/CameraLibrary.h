#pragma once

// The Tevra camera library (libtevracamsdk.so): plain MV_CC_ functions over fixed
// records, in front of the providers that reach the cameras (simulated cameras,
// and GigE Vision / USB3 Vision cameras through Aravis).
//
// Every function returns a 32-bit status: CAM_OK (0) or one of the CAM_E_ codes
// below, all with the high bit set. MV_CC_GetOptimalPacketSize returns a packet
// size above 0, or a CAM_E_ code.
//
// Thread safety: any function may be called from any thread. One handle is used
// by one thread at a time; separate handles are independent. The records that
// MV_CC_EnumDevices (or MV_CC_EnumDevicesUntil) lists are owned by the library
// and stay valid on the calling thread until that thread's next listing.

#include <cstdint>

#if defined(TEVRACAMSDK_BUILDING)
#define CAMSDK_API __attribute__((visibility("default")))
#else
#define CAMSDK_API
#endif

#include "tevracamsdk/DeviceRecords.h"
#include "tevracamsdk/FrameInfoRecords.h"
#include "tevracamsdk/StatusCodes.h"

// The values of the enumerations that MV_CC_SetEnumValue writes and
// MV_CC_GetEnumValue reads, whatever integers the camera itself gives the
// entries (PixelFormat's are the PFNC codes of tevracamsdk/PixelFormats.h).

// TriggerMode: Off, On.
constexpr std::uint32_t CAM_TRIGGER_MODE_OFF = 0;
constexpr std::uint32_t CAM_TRIGGER_MODE_ON = 1;

// TriggerSource: the input lines 0 to 3, Software (the TriggerSoftware
// command) and Source13, a name of this library's own, since no standard
// source matches it.
constexpr std::uint32_t CAM_TRIGGER_SOURCE_LINE0 = 0;
constexpr std::uint32_t CAM_TRIGGER_SOURCE_LINE1 = 1;
constexpr std::uint32_t CAM_TRIGGER_SOURCE_LINE2 = 2;
constexpr std::uint32_t CAM_TRIGGER_SOURCE_LINE3 = 3;
constexpr std::uint32_t CAM_TRIGGER_SOURCE_SOFTWARE = 7;
constexpr std::uint32_t CAM_TRIGGER_SOURCE_13 = 13;

// ExposureMode: Timed.
constexpr std::uint32_t CAM_EXPOSURE_MODE_TIMED = 0;

// ExposureAuto and GainAuto: Off, Once, Continuous.
constexpr std::uint32_t CAM_AUTO_OFF = 0;
constexpr std::uint32_t CAM_AUTO_ONCE = 1;
constexpr std::uint32_t CAM_AUTO_CONTINUOUS = 2;

extern "C" {

CAMSDK_API int MV_CC_EnumDevices(unsigned transportMask, deviceList* list);
// What MV_CC_EnumDevices lists, except that the search ends at the first
// camera whose record serial is `serial`: a provider stops looking as soon as
// such a camera answers (GigE Vision discovery stops waiting for more), and
// later providers are not asked. The list then holds that camera and what
// was seen before it; without such a camera it is the whole listing.
// CAM_E_PARAMETER for a null serial.
CAMSDK_API int MV_CC_EnumDevicesUntil(unsigned transportMask, const char* serial, deviceList* list);
CAMSDK_API int MV_CC_CreateHandle(void** handle, const deviceRecord* record);
CAMSDK_API int MV_CC_DestroyHandle(void* handle);  // the handle is gone afterwards, whatever the status
CAMSDK_API int MV_CC_OpenDevice(void* handle, unsigned accessMode, unsigned short switchoverKey);
CAMSDK_API int MV_CC_CloseDevice(void* handle);
CAMSDK_API int MV_CC_StartGrabbing(void* handle);
CAMSDK_API int MV_CC_StopGrabbing(void* handle);
CAMSDK_API int MV_CC_GetImageBuffer(void* handle, frameOut* frame, unsigned timeoutMs);
CAMSDK_API int MV_CC_FreeImageBuffer(void* handle, frameOut* frame);
CAMSDK_API int MV_CC_SetEnumValue(void* handle, const char* name, unsigned value);
CAMSDK_API int MV_CC_GetEnumValue(void* handle, const char* name, unsigned* value);
CAMSDK_API int MV_CC_SetFloatValue(void* handle, const char* name, float value);
CAMSDK_API int MV_CC_GetFloatValue(void* handle, const char* name, floatValue* value);
CAMSDK_API int MV_CC_SetIntValueEx(void* handle, const char* name, std::int64_t value);
CAMSDK_API int MV_CC_GetIntValueEx(void* handle, const char* name, std::int64_t* value);
CAMSDK_API int MV_CC_SetCommandValue(void* handle, const char* name);
CAMSDK_API int MV_CC_GetOptimalPacketSize(void* handle);

// The entries of enumeration `name` that the camera offers now, each as the
// value MV_CC_GetEnumValue would read for it (PixelFormat: PFNC codes, also of
// formats outside the library's table; entries without a value of ours are
// left out). The first `capacity` go to `values`; `*count` is their number,
// which may exceed `capacity`.
CAMSDK_API int MV_CC_GetEnumEntries(void* handle, const char* name, unsigned* values, unsigned capacity,
                                    unsigned* count);

// The information of `frame`, a frame MV_CC_GetImageBuffer lent on this handle
// and not yet handed back, into `info`; CAM_E_PARAMETER for any other record,
// CAM_E_NOT_SUPPORTED for a provider that keeps none. `info` is untouched on
// failure.
CAMSDK_API int MV_CC_GetFrameInfo(void* handle, const frameOut* frame, frameInfoOut* info);

// MV_CC_GetImageBuffer and MV_CC_GetFrameInfo of the frame it lent, in one
// call. On success `frame` is lent as MV_CC_GetImageBuffer lends it, and
// `info` holds its information with CAM_FRAME_INFO_KEPT set, or, where the
// provider keeps none (the call still succeeds), is all 0. Both are untouched
// on failure.
CAMSDK_API int MV_CC_GetImageBufferWithInfo(void* handle, frameOut* frame, frameInfoOut* info, unsigned timeoutMs);

// The name of a status code ("CAM_E_TIMEOUT"), "CAM_OK", or "unknown status".
CAMSDK_API const char* MV_CC_StatusName(int status);

}  // extern "C"
