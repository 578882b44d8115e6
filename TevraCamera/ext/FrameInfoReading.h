#pragma once

// A lent frame's information as the camera library keeps it, in the form of
// the extension header's FrameInfo.

#include "TevraCameraExtensions.h"
#include "haikang/HaiKangDevice.h"

namespace tevra {

// Fills `info` for `record`, a frame `device` lent and has not got back. A
// camera library that keeps no information for it leaves what the record
// itself says: its frame number as the id, its size and format, the host's
// clocks now, no device timestamp, no chunks.
void readFrameInfo(HaiKangDevice& device, const frameOut& record, FrameInfo& info);

}  // namespace tevra
