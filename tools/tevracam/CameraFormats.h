#pragma once

// The pixel format a camera holds and the formats it offers, for `tevracam
// info`. The interface has no query for them, so they are read through the
// camera library's own handle (tevracamsdk/CameraLibrary.h), opened and closed
// again before the interface opens the camera. The same discovery gives the
// camera's transport, so that info discovers once before the interface does.

#include <string>
#include <vector>

namespace tevracam {

struct CameraFormats {
    std::string transport = "unknown";  // "GigE" or "USB3" when the camera is listed
    int status = 0;                     // the camera library's status; the fields below only when 0
    unsigned current = 0;
    std::vector<unsigned> offered;  // PFNC codes, in the camera's order
};

CameraFormats readCameraFormats(const std::string& serial);

}  // namespace tevracam
