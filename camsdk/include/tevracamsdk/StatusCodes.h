#pragma once

// The camera library's status codes, listed once: the enum below, the names
// that MV_CC_StatusName gives and the tests' tables are all made from this list.
// Every failure code has the high bit set and lies in the 0x8000xxxx block.

#include <climits>
#include <cstdint>

// X(name, code, meaning), the failure codes.
#define CAM_STATUS_CODES(X)                                                                  \
    X(CAM_E_NO_HANDLE, 0x80000000u, "null or unknown handle")                                \
    X(CAM_E_NOT_SUPPORTED, 0x80000001u, "the camera or provider cannot do it")               \
    X(CAM_E_CALL_ORDER, 0x80000003u, "wrong call order (not open, not grabbing, twice)")     \
    X(CAM_E_PARAMETER, 0x80000004u, "bad parameter (null pointer, foreign record)")          \
    X(CAM_E_RESOURCE, 0x80000006u, "out of memory or other resources")                       \
    X(CAM_E_NO_DEVICE, 0x80000010u, "the record names no camera the library knows")          \
    X(CAM_E_ACCESS_DENIED, 0x80000011u, "the camera is held through another handle or host") \
    X(CAM_E_TIMEOUT, 0x80000012u, "no frame within the time-out")                            \
    X(CAM_E_NO_BUFFER, 0x80000013u, "every buffer of the stream is lent out")                \
    X(CAM_E_DEVICE_LOST, 0x80000014u, "the camera stopped answering; close and open again")  \
    X(CAM_E_BAD_DESCRIPTION, 0x80000015u, "the camera's GenICam description is broken")      \
    X(CAM_E_UNKNOWN_FEATURE, 0x80000020u, "no feature of that name")                         \
    X(CAM_E_VALUE_NOT_ALLOWED, 0x80000021u, "not an entry, or outside the range")            \
    X(CAM_E_NOT_WRITABLE, 0x80000022u, "not writable now (locked, auto mode)")               \
    X(CAM_E_FEATURE_TYPE, 0x80000023u, "the feature is of another kind")                     \
    X(CAM_E_ENTRY_UNMAPPED, 0x80000024u, "the camera holds an entry with no value of ours")  \
    X(CAM_E_NOT_READABLE, 0x80000025u, "not readable now (unavailable, write-only)")         \
    X(CAM_E_FRAME_INCOMPLETE, 0x80000030u, "a frame arrived incomplete")                     \
    X(CAM_E_FRAME_MISSING_PACKETS, 0x80000031u, "a frame arrived with packets missing")      \
    X(CAM_E_FRAME_WRONG_SIZE, 0x80000032u, "payload size differs from the frame's")          \
    X(CAM_E_FRAME_FOREIGN, 0x80000033u, "a frame whose block id the stream did not expect")  \
    X(CAM_E_TRANSPORT, 0x80000040u, "transport or protocol failure")                         \
    X(CAM_E_UNKNOWN, 0x800000FFu, "any other failure")

enum : int {
    CAM_OK = 0,
#define CAM_STATUS_ENUM(name, code, meaning) name = static_cast<int>(code),
    CAM_STATUS_CODES(CAM_STATUS_ENUM)
#undef CAM_STATUS_ENUM
};

// Every failure code, in the order of the list.
constexpr int CAM_FAILURE_CODES[] = {
#define CAM_STATUS_VALUE(name, code, meaning) name,
    CAM_STATUS_CODES(CAM_STATUS_VALUE)
#undef CAM_STATUS_VALUE
};

// True for a failure code of this library's block (0x8000xxxx): what a caller
// passes on as the camera library's answer. Any other negative value is a
// broken library's answer.
constexpr bool camIsLibraryCode(std::int64_t status) {
    return status < 0 && status >= static_cast<std::int64_t>(INT_MIN) &&
           (static_cast<std::uint32_t>(status) & 0xFFFF0000u) == 0x80000000u;
}
