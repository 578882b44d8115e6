#pragma once

// The camera facts the tools show beyond the 23 operations: the transport
// (GigE or USB3) of each listed camera, for `tevracam list` and `tevracam
// info`, and the pixel format a camera holds and the formats it offers, for
// `tevracam info`.
//
// The public interface lists serials only and has no query for the formats, so
// these come from the camera library's own device records and handle; a host
// reads them here and never calls the camera library itself.

#include <map>
#include <string>
#include <vector>

#include "Export.h"

namespace tevra {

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
    int status = 0;                     // the camera library's status; the fields below only when 0
    unsigned current = 0;               // PFNC code of the format the camera holds
    std::vector<unsigned> offered;      // PFNC codes, in the camera's order
};

// The camera's formats, read by opening it for a moment and closing it again:
// call it before the interface opens the camera. The same discovery gives the
// camera's transport, so that a host discovers once before the interface does.
TEVRA_HOST_EXPORT CameraFormats readCameraFormats(const std::string& serial);

}  // namespace tevra
