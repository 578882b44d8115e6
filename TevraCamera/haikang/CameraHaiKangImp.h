#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "haikang/HaiKangDevice.h"

namespace tevra {

// The camera object over the camera library.
//
// States (isOpened, and whether `device` holds a library handle):
//   Closed    no handle, isOpened false     open -> Opened; a failed open stays Closed
//   Opened    handle, isOpened true         startGrabbing -> Grabbing; close -> Closed
//   Grabbing  Opened with isGrabbing true   stopGrabbing -> Opened; close -> Closed
// Every failed open releases the handle it created, so no handle is ever held
// while isOpened is false. A close whose MV_CC_DestroyHandle fails still ends
// in Closed (the handle is gone whatever the library says) and returns the
// failure. Only stopGrabbing and close look at the flags; every other operation
// calls the library in any state, with a null handle while Closed, and returns
// the library's refusal.
class CameraHaiKangImp final : public TevraCamera {
public:
    CameraHaiKangImp() = default;
    ~CameraHaiKangImp() override;
    CameraHaiKangImp(const CameraHaiKangImp&) = delete;
    CameraHaiKangImp& operator=(const CameraHaiKangImp&) = delete;

    Status enumerateDevices(std::vector<std::string>& serials) override;
    Status open(const char* serial) override;
    Status initCamera() override;
    std::string getSerialNumber() override;
    Status getFrameNumber(std::uint64_t& value) override;
    Status getWidth(std::uint64_t& value) override;
    Status getHeight(std::uint64_t& value) override;
    Status grabImage(cv::Mat& image) override;
    Status triggerGrabImage(cv::Mat& image) override;
    Status close() override;
    Status reserved1() override;
    Status reserved2() override;
    Status startGrabbing() override;
    Status stopGrabbing() override;
    Status triggerSoftware() override;
    Status setPixelFormat(int format) override;
    Status setTriggerMode(int mode) override;
    Status setTriggerSource(int selector) override;
    float getExposureTime() override;
    Status setExposureTime(float value) override;
    Status setTriggerDelay(int milliseconds) override;
    Status setGain(float value) override;
    float getGain() override;

    // grabImage and triggerGrabImage, also filling `info` (when not null) on
    // success: the frame-information extension (ext/FrameInfoExtension.cpp).
    Status grabFrame(cv::Mat& image, FrameInfo* info, unsigned timeoutMs);
    Status triggerGrabFrame(cv::Mat& image, FrameInfo* info);

    // --- For the extensions (TevraCameraExtensions.h) ------------------------
    // Opens the GigE Vision camera at `address` without discovery, with the
    // results of open (CameraHaiKangAddress.cpp).
    Status openAddress(const char* address);
    void* libraryHandle() const { return device.libraryHandle(); }
    // The sentence of the last refused extension call; empty when none was.
    const std::string& lastRefusal() const { return refusal; }
    void setRefusal(std::string sentence) { refusal = std::move(sentence); }
    // The camera library's answer to the last open that it refused; CAM_OK
    // when it did not refuse one.
    int openRefusal() const { return lastOpenRefusal; }

private:
    // What open does once the device is open: the packet size of a GigE
    // camera, then the object is Opened under `serial`. Releases the camera
    // again on failure.
    Status finishOpen(std::uint32_t transportType, const std::string& serial);

    // Fetches one frame and hands it back, reading one field of it on success.
    template <typename ReadField>
    Status queryFrame(std::uint64_t& value, ReadField readField);

    // Fetches a frame, with the library's information of it when `kept` is
    // not null.
    int fetchFrame(frameOut& record, frameInfoOut* kept, unsigned timeoutMs);
    // Converts a fetched frame into `image`, fills `info` (when not null)
    // from `kept` and hands the buffer back.
    Status deliverFrame(frameOut& record, cv::Mat& image, FrameInfo* info, const frameInfoOut* kept);

    std::uint32_t retryCount = 3;
    std::uint32_t triggerAttempt = 0;
    std::atomic<bool> isOpened{false};
    std::atomic<bool> isGrabbing{false};
    std::string serialNumber;
    std::string refusal;
    int lastOpenRefusal = CAM_OK;
    HaiKangDevice device;
};

}  // namespace tevra
