#pragma once

// Every feature of an open camera by its GenICam name, as the camera's
// description has it: the tree of categories and features, what each feature
// is and takes now, and reads and writes of every kind. Unlike the calls of
// CameraLibrary.h, these use no vocabulary of ours and no legacy names:
// enumerations are read and written by entry name, floats as doubles,
// integers as 64-bit values, and the selectors stay where the caller puts
// them.
//
// Checks of a write, in this order: CAM_E_UNKNOWN_FEATURE (no implemented
// feature of that name), CAM_E_FEATURE_TYPE (another kind), CAM_E_NOT_WRITABLE
// (read-only, locked by the camera, or locked while grabbing as the calls of
// CameraLibrary.h lock it), CAM_E_VALUE_NOT_ALLOWED (not an entry available
// now, outside the range, off the increment, not finite). Text out-parameters
// take a buffer of `capacity` bytes and report the length the whole text needs
// (with its terminating NUL) in `*length`; when that exceeds `capacity`
// nothing is copied and the call returns CAM_E_RESOURCE, so the caller can ask
// again with a larger buffer.

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

// featureNode::type
constexpr std::uint32_t CAM_FEATURE_INTEGER = 0;
constexpr std::uint32_t CAM_FEATURE_FLOAT = 1;
constexpr std::uint32_t CAM_FEATURE_ENUMERATION = 2;
constexpr std::uint32_t CAM_FEATURE_BOOLEAN = 3;
constexpr std::uint32_t CAM_FEATURE_STRING = 4;
constexpr std::uint32_t CAM_FEATURE_COMMAND = 5;
constexpr std::uint32_t CAM_FEATURE_REGISTER = 6;
constexpr std::uint32_t CAM_FEATURE_CATEGORY = 7;

// featureNode::access, as of now
constexpr std::uint32_t CAM_FEATURE_ACCESS_NONE = 0;  // not available now
constexpr std::uint32_t CAM_FEATURE_ACCESS_RO = 1;
constexpr std::uint32_t CAM_FEATURE_ACCESS_WO = 2;
constexpr std::uint32_t CAM_FEATURE_ACCESS_RW = 3;

// featureNode::visibility
constexpr std::uint32_t CAM_FEATURE_BEGINNER = 0;
constexpr std::uint32_t CAM_FEATURE_EXPERT = 1;
constexpr std::uint32_t CAM_FEATURE_GURU = 2;
constexpr std::uint32_t CAM_FEATURE_INVISIBLE = 3;

constexpr unsigned CAM_FEATURE_NAME_SIZE = 128;
constexpr unsigned CAM_FEATURE_UNIT_SIZE = 32;
constexpr unsigned CAM_FEATURE_TOOLTIP_SIZE = 1024;

// One feature or category. Strings are NUL-terminated; a display name or
// tooltip longer than its array is cut at a character boundary. A feature
// whose name does not fit is never listed (a cut name would name another).
struct featureNode {
    std::uint32_t type;
    std::uint32_t access;
    std::uint32_t visibility;
    std::uint32_t reserved0;
    char name[CAM_FEATURE_NAME_SIZE];
    char displayName[CAM_FEATURE_NAME_SIZE];
    char category[CAM_FEATURE_NAME_SIZE];  // the category that lists it; empty for the root
    char unit[CAM_FEATURE_UNIT_SIZE];
    char tooltip[CAM_FEATURE_TOOLTIP_SIZE];
    std::uint32_t reserved[8];
};

// What a feature takes now. Integers: intMinimum..intMaximum in steps of
// intIncrement (at least 1). Floats: floatMinimum..floatMaximum, floatIncrement
// 0 when the camera sets none. Enumerations: entryCount entries available now
// (MV_CC_GetEnumEntryNames lists them).
struct featureRange {
    std::int64_t intMinimum;
    std::int64_t intMaximum;
    std::int64_t intIncrement;
    double floatMinimum;
    double floatMaximum;
    double floatIncrement;
    std::uint32_t entryCount;
    std::uint32_t reserved[7];
};

// What discovery knows of a listed camera. Strings NUL-terminated, cut at a
// character boundary when longer than their arrays; empty when unknown.
constexpr unsigned CAM_DETAIL_SIZE = 128;
struct deviceDetails {
    std::uint32_t transportType;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::uint32_t reserved0;
    char serial[CAM_DETAIL_SIZE];
    char vendor[CAM_DETAIL_SIZE];
    char model[CAM_DETAIL_SIZE];
    char userName[CAM_DETAIL_SIZE];
    char address[CAM_DETAIL_SIZE];     // GigE: dotted IPv4
    char macAddress[CAM_DETAIL_SIZE];  // GigE: aa:bb:cc:dd:ee:ff
    char firmwareVersion[CAM_DETAIL_SIZE];
    std::uint32_t reserved[8];
};

extern "C" {

// The features and categories of the open camera, a category before what it
// lists, in the order of its description. The first `capacity` go to `nodes`;
// `*count` is their number, which may exceed `capacity`.
CAMSDK_API int MV_CC_GetFeatureNodes(void* handle, featureNode* nodes, unsigned capacity, unsigned* count);
CAMSDK_API int MV_CC_GetFeatureNode(void* handle, const char* name, featureNode* node);
CAMSDK_API int MV_CC_GetFeatureRange(void* handle, const char* name, featureRange* range);
// The entries available now, each NUL-terminated, one after the other.
CAMSDK_API int MV_CC_GetEnumEntryNames(void* handle, const char* name, char* buffer, unsigned capacity,
                                       unsigned* length);

CAMSDK_API int MV_CC_GetEnumValueName(void* handle, const char* name, char* buffer, unsigned capacity,
                                      unsigned* length);
CAMSDK_API int MV_CC_SetEnumValueByName(void* handle, const char* name, const char* entry);
CAMSDK_API int MV_CC_GetFloatValueEx(void* handle, const char* name, double* value);
CAMSDK_API int MV_CC_SetFloatValueEx(void* handle, const char* name, double value);
CAMSDK_API int MV_CC_GetIntValueByName(void* handle, const char* name, std::int64_t* value);
CAMSDK_API int MV_CC_SetIntValueByName(void* handle, const char* name, std::int64_t value);
CAMSDK_API int MV_CC_GetBoolValue(void* handle, const char* name, int* value);
CAMSDK_API int MV_CC_SetBoolValue(void* handle, const char* name, int value);
CAMSDK_API int MV_CC_GetStringValue(void* handle, const char* name, char* buffer, unsigned capacity, unsigned* length);
CAMSDK_API int MV_CC_SetStringValue(void* handle, const char* name, const char* value);
CAMSDK_API int MV_CC_ExecuteCommand(void* handle, const char* name);

// The details of `record`, one of the records the calling thread's last
// MV_CC_EnumDevices listed. CAM_E_PARAMETER for any other record.
CAMSDK_API int MV_CC_GetDeviceDetails(const deviceRecord* record, deviceDetails* details);

// The details of the camera open through `handle`, as the camera itself
// tells them (a camera opened by address was never listed).
CAMSDK_API int MV_CC_GetOpenDeviceDetails(void* handle, deviceDetails* details);

// A handle for the GigE Vision camera at `address` (dotted IPv4), reached
// without discovery; open it with MV_CC_OpenDevice. CAM_E_PARAMETER for text
// that is no IPv4 address; CAM_E_NO_DEVICE when no provider reaches it.
CAMSDK_API int MV_CC_CreateHandleByAddress(void** handle, const char* address);

}  // extern "C"
