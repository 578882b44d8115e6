// The camera object's frame operations: every frame is borrowed from the camera
// library and handed back before the operation returns.

#include <chrono>
#include <thread>

#include "ext/FrameInfoReading.h"
#include "haikang/CameraHaiKangImp.h"
#include "haikang/FeatureNames.h"
#include "haikang/LibraryStatus.h"
#include "haikang/conversion/FrameConversion.h"

namespace tevra {
namespace {

constexpr unsigned kFetchTimeoutMs = 1000;
constexpr auto kTriggerRetryPause = std::chrono::milliseconds(20);

}  // namespace

Status CameraHaiKangImp::deliverFrame(frameOut& record, cv::Mat& image, FrameInfo* info, const frameInfoOut* kept) {
    Status converted = convertFrame(record, image);
    // The record's fields stay readable after the buffer went back.
    device.freeImageBuffer(&record);  // its status changes nothing for the host
    if (converted == OK && info != nullptr && kept != nullptr) fillFrameInfo(record, *kept, *info);
    return converted;
}

int CameraHaiKangImp::fetchFrame(frameOut& record, frameInfoOut* kept, unsigned timeoutMs) {
    return kept != nullptr ? device.getImageBufferWithInfo(&record, kept, timeoutMs)
                           : device.getImageBuffer(&record, timeoutMs);
}

Status CameraHaiKangImp::grabImage(cv::Mat& image) { return grabFrame(image, nullptr, kFetchTimeoutMs); }

Status CameraHaiKangImp::grabFrame(cv::Mat& image, FrameInfo* info, unsigned timeoutMs) {
    frameOut record{};
    frameInfoOut kept;  // filled by the library on success; large, so not cleared
    frameInfoOut* wanted = info != nullptr ? &kept : nullptr;
    int status = fetchFrame(record, wanted, timeoutMs);
    if (status != CAM_OK) return libraryStatus(status);
    return deliverFrame(record, image, info, wanted);
}

Status CameraHaiKangImp::triggerGrabImage(cv::Mat& image) { return triggerGrabFrame(image, nullptr); }

Status CameraHaiKangImp::triggerGrabFrame(cv::Mat& image, FrameInfo* info) {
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
    frameInfoOut kept;
    frameInfoOut* wanted = info != nullptr ? &kept : nullptr;
    for (std::uint32_t fetch = 0; fetch < retryCount; ++fetch) {
        status = libraryStatus(fetchFrame(record, wanted, kFetchTimeoutMs));
        if (status == OK) return deliverFrame(record, image, info, wanted);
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
