#include "tevracamsdk/CameraLibrary.h"

const char* MV_CC_StatusName(int status) {
    if (status == CAM_OK) return "CAM_OK";
    switch (status) {
#define CAM_STATUS_NAME(name, code, meaning) \
    case name: return #name;
        CAM_STATUS_CODES(CAM_STATUS_NAME)
#undef CAM_STATUS_NAME
        default: return "unknown status";
    }
}
