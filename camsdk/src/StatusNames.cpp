#include "tevracamsdk/CameraLibrary.h"

const char* MV_CC_StatusName(int status) {
    switch (status) {
        case CAM_OK: return "CAM_OK";
        case CAM_E_NO_HANDLE: return "CAM_E_NO_HANDLE";
        case CAM_E_NOT_SUPPORTED: return "CAM_E_NOT_SUPPORTED";
        case CAM_E_CALL_ORDER: return "CAM_E_CALL_ORDER";
        case CAM_E_PARAMETER: return "CAM_E_PARAMETER";
        case CAM_E_RESOURCE: return "CAM_E_RESOURCE";
        case CAM_E_NO_DEVICE: return "CAM_E_NO_DEVICE";
        case CAM_E_ACCESS_DENIED: return "CAM_E_ACCESS_DENIED";
        case CAM_E_TIMEOUT: return "CAM_E_TIMEOUT";
        case CAM_E_NO_BUFFER: return "CAM_E_NO_BUFFER";
        case CAM_E_DEVICE_LOST: return "CAM_E_DEVICE_LOST";
        case CAM_E_UNKNOWN_FEATURE: return "CAM_E_UNKNOWN_FEATURE";
        case CAM_E_VALUE_NOT_ALLOWED: return "CAM_E_VALUE_NOT_ALLOWED";
        case CAM_E_NOT_WRITABLE: return "CAM_E_NOT_WRITABLE";
        case CAM_E_FEATURE_TYPE: return "CAM_E_FEATURE_TYPE";
        case CAM_E_FRAME_INCOMPLETE: return "CAM_E_FRAME_INCOMPLETE";
        case CAM_E_FRAME_MISSING_PACKETS: return "CAM_E_FRAME_MISSING_PACKETS";
        case CAM_E_FRAME_WRONG_SIZE: return "CAM_E_FRAME_WRONG_SIZE";
        case CAM_E_TRANSPORT: return "CAM_E_TRANSPORT";
        case CAM_E_UNKNOWN: return "CAM_E_UNKNOWN";
        default: return "unknown status";
    }
}
