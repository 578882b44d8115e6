// The camera object's frame operations: every frame is borrowed from the camera
// library and handed back before the operation returns.

#include <chrono>
#include <thread>

#include "haikang/CameraHaiKangImp.h"
#include "haikang/FeatureNames.h"
#include "haikang/LibraryStatus.h"
#include "haikang/conversion/FrameConversion.h"

namespace tevra {
namespace {

constexpr unsigned kFetchTimeoutMs = 1000;
constexpr auto kTriggerRetryPause = std::chrono::milliseconds(20);

}  // namespace

Status CameraHaiKangImp::deliverFrame(frameOut& record, cv::Mat& image) {
    Status converted = convertFrame(record, image);
    device.freeImageBuffer(&record);  // its status changes nothing for the host
    return converted;
}

Status CameraHaiKangImp::grabImage(cv::Mat& image) {
    frameOut record{};
    int status = device.getImageBuffer(&record, kFetchTimeoutMs);
    if (status != CAM_OK) return libraryStatus(status);
    return deliverFrame(record, image);
}

Status CameraHaiKangImp::triggerGrabImage(cv::Mat& image) {
    Status status = NOT_FOUND;
    for (triggerAttempt = 0; triggerAttempt < retryCount; ++triggerAttempt) {
        status = libraryStatus(device.setCommandValue(kTriggerSoftwareCommand));
        if (status == OK) break;
        std::this_thread::sleep_for(kTriggerRetryPause);  // after every refusal, the last one too
    }
    if (status != OK) return status;

    // A frame that came but was refused (wrong size, foreign, incomplete) is
    // the answer when nothing better follows: the time-out of a later fetch
    // would hide why the triggered frame never arrived.
    frameOut record{};
    Status refused = OK;
    for (std::uint32_t fetch = 0; fetch < retryCount; ++fetch) {
        status = libraryStatus(device.getImageBuffer(&record, kFetchTimeoutMs));
        if (status == OK) return deliverFrame(record, image);
        if (status != libraryStatus(CAM_E_TIMEOUT) && refused == OK) refused = status;
    }
    return status == libraryStatus(CAM_E_TIMEOUT) && refused != OK ? refused : status;
}

template <typename ReadField>
Status CameraHaiKangImp::queryFrame(std::uint64_t& value, ReadField readField) {
    value = 0;
    frameOut record{};
    int status = device.getImageBuffer(&record, kFetchTimeoutMs);
    if (status == CAM_OK) {
        value = readField(record);
        device.freeImageBuffer(&record);
    }
    return libraryStatus(status);
}

Status CameraHaiKangImp::getFrameNumber(std::uint64_t& value) {
    return queryFrame(value, [](const frameOut& record) { return std::uint64_t{record.frameNumber}; });
}

Status CameraHaiKangImp::getWidth(std::uint64_t& value) {
    return queryFrame(value, [](const frameOut& record) { return std::uint64_t{record.width}; });
}

Status CameraHaiKangImp::getHeight(std::uint64_t& value) {
    return queryFrame(value, [](const frameOut& record) { return std::uint64_t{record.height}; });
}

}  // namespace tevra
