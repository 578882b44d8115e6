#pragma once

// The camera facts the tools show beyond the 23 operations: the transport
// (GigE or USB3) of each listed camera, for `tevracam list` and `tevracam
// info`, and the pixel format a camera holds and the formats it offers, for
// `tevracam info`.
//
// They come through the library's extension (TevraCameraExtensions.h); a host
// reads them here.

#include <map>
#include <string>
#include <vector>

#include <TevraCamera.h>
#include <TevraCameraExtensions.h>

#include "Export.h"

namespace tevra {

// Every camera the camera library lists now, as describeCameras gives them
// (TevraCameraExtensions.h): one discovery. Empty when it fails or finds none.
TEVRA_HOST_EXPORT std::vector<CameraDescription> describeAttachedCameras();

// A camera of the listing, with its transport.
struct ListedCamera {
    std::string serial;     // as TevraCamera::enumerateDevices gives it
    std::string transport;  // "GigE", "USB3" or "unknown"
};

// Every camera the camera library lists now, in its listing order, from one
// discovery: the serials TevraCamera::enumerateDevices would give (a null
// record or one of another transport reads as an empty serial), each with its
// transport. Empty when discovery fails or finds nothing.
TEVRA_HOST_EXPORT std::vector<ListedCamera> listCameras();

// Serial -> "GigE" or "USB3", for every camera the camera library lists now.
// A serial listed twice keeps its first record, as opening it would.
TEVRA_HOST_EXPORT std::map<std::string, std::string> listTransports();

// "GigE", "USB3", or "unknown" for a serial not in `transports`.
TEVRA_HOST_EXPORT std::string transportOf(const std::map<std::string, std::string>& transports,
                                          const std::string& serial);

// The pixel formats of one camera (readCameraFormats).
struct CameraFormats {
    std::string transport = "unknown";  // "GigE" or "USB3" when the camera is listed
    int status = 0;                     // the interface's status; the fields below only when 0
    unsigned current = 0;               // 0 for a format outside TEVRA_PIXEL_FORMATS
    std::vector<unsigned> offered;      // PFNC codes, in the camera's order (those of TEVRA_PIXEL_FORMATS)
};

// The camera's formats, read by opening it for a moment and closing it again:
// call it before the interface opens the camera. The same discovery gives the
// camera's transport, so that a host discovers once before the interface does.
TEVRA_HOST_EXPORT CameraFormats readCameraFormats(const std::string& serial);

// The formats of a camera the interface holds open: `current` and `offered`
// only (the transport is left as it is). The interface's status.
TEVRA_HOST_EXPORT Status readPixelFormats(TevraCamera& camera, CameraFormats& formats);

}  // namespace tevra
