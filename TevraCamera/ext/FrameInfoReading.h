#pragma once

// A lent frame's information as the camera library keeps it, in the form of
// the extension header's FrameInfo.

#include "TevraCameraExtensions.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevra {

// Fills `info` for `record` from `kept`, what MV_CC_GetImageBufferWithInfo
// gave with it. Where the camera library kept nothing (no
// CAM_FRAME_INFO_KEPT), the record itself speaks: its frame number as the
// id, its size and format, the host's clocks now, no device timestamp, no
// chunks.
void fillFrameInfo(const frameOut& record, const frameInfoOut& kept, FrameInfo& info);

}  // namespace tevra
