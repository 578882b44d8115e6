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
// MV_CC_EnumDevices lists are owned by the library and stay valid on the calling
// thread until that thread's next MV_CC_EnumDevices.

#include <cstdint>

#if defined(TEVRACAMSDK_BUILDING)
#define CAMSDK_API __attribute__((visibility("default")))
#else
#define CAMSDK_API
#endif

// Transport-layer types, also the bits of MV_CC_EnumDevices's mask.
constexpr std::uint32_t CAM_TRANSPORT_GIGE = 0x00000001u;
constexpr std::uint32_t CAM_TRANSPORT_USB3 = 0x00000004u;

constexpr unsigned CAM_MAX_DEVICES = 256;
constexpr unsigned CAM_GIGE_SERIAL_SIZE = 16;
constexpr unsigned CAM_USB3_SERIAL_SIZE = 64;
constexpr unsigned CAM_NAME_SIZE = 32;

// Pixel types, in GenICam pixel format naming.
constexpr std::uint32_t CAM_PIXEL_MONO8 = 0x01080001u;
constexpr std::uint32_t CAM_PIXEL_RGB8 = 0x02180014u;

// Access mode of MV_CC_OpenDevice.
constexpr unsigned CAM_ACCESS_EXCLUSIVE = 1u;

// Status codes.
enum : int {
    CAM_OK = 0,
    CAM_E_NO_HANDLE = static_cast<int>(0x80000000u),          // null or unknown handle
    CAM_E_NOT_SUPPORTED = static_cast<int>(0x80000001u),      // the camera or provider cannot do it
    CAM_E_CALL_ORDER = static_cast<int>(0x80000003u),         // wrong call order (not open, not grabbing, twice)
    CAM_E_PARAMETER = static_cast<int>(0x80000004u),          // bad parameter (null pointer, foreign record)
    CAM_E_RESOURCE = static_cast<int>(0x80000006u),           // out of memory or other resources
    CAM_E_NO_DEVICE = static_cast<int>(0x80000010u),          // the record names no camera the library knows
    CAM_E_ACCESS_DENIED = static_cast<int>(0x80000011u),      // the camera is open through another handle
    CAM_E_TIMEOUT = static_cast<int>(0x80000012u),            // no frame within the time-out
    CAM_E_NO_BUFFER = static_cast<int>(0x80000013u),          // every buffer of the stream is lent out
    CAM_E_DEVICE_LOST = static_cast<int>(0x80000014u),        // the camera stopped answering
    CAM_E_UNKNOWN_FEATURE = static_cast<int>(0x80000020u),    // no feature of that name
    CAM_E_VALUE_NOT_ALLOWED = static_cast<int>(0x80000021u),  // not an entry, or outside the range
    CAM_E_NOT_WRITABLE = static_cast<int>(0x80000022u),       // not writable now (locked, auto mode)
    CAM_E_FEATURE_TYPE = static_cast<int>(0x80000023u),       // the feature is of another kind
    CAM_E_FRAME_INCOMPLETE = static_cast<int>(0x80000030u),   // a frame arrived incomplete
    CAM_E_FRAME_MISSING_PACKETS = static_cast<int>(0x80000031u),
    CAM_E_FRAME_WRONG_SIZE = static_cast<int>(0x80000032u),   // payload size differs from the frame's
    CAM_E_TRANSPORT = static_cast<int>(0x80000040u),          // transport or protocol failure
    CAM_E_UNKNOWN = static_cast<int>(0x800000FFu),
};

// One camera as discovery lists it. `provider` and `deviceKey` are the library's
// own bookkeeping: pass a listed record to MV_CC_CreateHandle unchanged.
struct deviceRecord {
    std::uint32_t transportType;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::uint32_t provider;
    std::uint32_t deviceKey;
    std::uint32_t reserved;
    struct {
        std::uint8_t vendorName[CAM_NAME_SIZE];
        std::uint8_t modelName[CAM_NAME_SIZE];
        std::uint8_t serialNumber[CAM_GIGE_SERIAL_SIZE];  // NUL-terminated when shorter
    } gige;
    struct {
        std::uint8_t vendorName[CAM_NAME_SIZE];
        std::uint8_t modelName[CAM_NAME_SIZE];
        std::uint8_t serialNumber[CAM_USB3_SERIAL_SIZE];  // NUL-terminated when shorter
    } usb3;
};

struct deviceList {
    std::uint32_t deviceCount;
    deviceRecord* devices[CAM_MAX_DEVICES];
};

// A frame lent by MV_CC_GetImageBuffer. Hand the same record back to
// MV_CC_FreeImageBuffer unchanged.
struct frameOut {
    std::uint8_t* buffer;       // rows follow one another without gaps
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t pixelType;
    std::uint32_t frameNumber;
    std::uint32_t reserved0;
    std::uint64_t frameLength;  // bytes the buffer holds
    std::uint64_t bufferId;     // the library's bookkeeping
    std::uint32_t reserved[8];
};

struct floatValue {
    float current;
    float maximum;
    float minimum;
    std::uint32_t reserved[4];
};

extern "C" {

CAMSDK_API int MV_CC_EnumDevices(unsigned transportMask, deviceList* list);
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

// The name of a status code ("CAM_E_TIMEOUT"), "CAM_OK", or "unknown status".
CAMSDK_API const char* MV_CC_StatusName(int status);

}  // extern "C"
