#pragma once

// The transport (GigE or USB3) of each listed camera, for `tevracam list` and
// `tevracam info`.
//
// The public interface lists serials only, so the transport comes from the
// camera library's own device records (tevracamsdk/DeviceRecords.h), which
// carry it for every camera: simulated or real, whatever provider lists it.

#include <map>
#include <string>
#include <vector>

namespace tevracam {

struct ListedCamera {
    std::string serial;     // as TevraCamera::enumerateDevices gives it
    std::string transport;  // "GigE", "USB3" or "unknown"
};

// Every camera the camera library lists now, in its listing order, from one
// discovery: the serials TevraCamera::enumerateDevices would give (a null
// record or one of another transport reads as an empty serial), each with its
// transport. Empty when discovery fails or finds nothing.
std::vector<ListedCamera> listCameras();

// Serial -> "GigE" or "USB3", for every camera the camera library lists now.
// A serial listed twice keeps its first record, as opening it would.
std::map<std::string, std::string> listTransports();

// "GigE", "USB3", or "unknown" for a serial not in `transports`.
std::string transportOf(const std::map<std::string, std::string>& transports, const std::string& serial);

}  // namespace tevracam
