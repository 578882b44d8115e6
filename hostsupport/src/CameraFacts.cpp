// The camera facts of CameraFacts.h, read through the library's extension
// (TevraCameraExtensions.h): describeCameras for the listing and each camera's
// transport, the PixelFormat feature for the formats.

#include "tevrahost/CameraFacts.h"

#include <memory>

#include <TevraCameraExtensions.h>

#include "tevrahost/PixelFormatNames.h"

namespace tevra {

std::vector<CameraDescription> describeAttachedCameras() {
    std::vector<CameraDescription> cameras;
    const std::shared_ptr<TevraCamera> camera = TevraCamera::createInstance(HaiKang);
    if (camera) describeCameras(*camera, cameras);
    return cameras;
}

std::vector<ListedCamera> listCameras() {
    std::vector<ListedCamera> cameras;
    for (const CameraDescription& described : describeAttachedCameras()) {
        cameras.push_back({described.serial, described.transport});
    }
    return cameras;
}

std::map<std::string, std::string> listTransports() {
    std::map<std::string, std::string> transports;
    for (const CameraDescription& described : describeAttachedCameras()) {
        if (described.transport != "unknown") transports.emplace(described.serial, described.transport);
    }
    return transports;
}

std::string transportOf(const std::map<std::string, std::string>& transports, const std::string& serial) {
    const auto found = transports.find(serial);
    return found != transports.end() ? found->second : "unknown";
}

Status readPixelFormats(TevraCamera& camera, CameraFormats& formats) {
    std::string current;
    if (const Status status = getEnumFeature(camera, "PixelFormat", current)) return status;
    FeatureRange range;
    if (const Status status = getFeatureRange(camera, "PixelFormat", range)) return status;
    formats.current = pixelFormatCode(current).value_or(0);
    formats.offered.clear();
    for (const std::string& entry : range.entries) {
        if (const auto code = pixelFormatCode(entry)) formats.offered.push_back(*code);
    }
    return TevraCamera::OK;
}

CameraFormats readCameraFormats(const std::string& serial) {
    CameraFormats formats;
    formats.transport = transportOf(listTransports(), serial);
    const std::shared_ptr<TevraCamera> camera = TevraCamera::createInstance(HaiKang);
    if (!camera) {
        formats.status = UNSUPPORTED;
        return formats;
    }
    formats.status = camera->open(serial.c_str());
    if (formats.status != TevraCamera::OK) return formats;
    formats.status = readPixelFormats(*camera, formats);
    camera->close();
    return formats;
}

}  // namespace tevra
