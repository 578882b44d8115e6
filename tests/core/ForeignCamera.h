#pragma once

// A camera object this library did not make: the extensions must refuse it
// (tevra::UNSUPPORTED) rather than cast it to their own type.

#include <string>
#include <vector>

#include "TevraCamera.h"

namespace tevratest {

class ForeignCamera final : public TevraCamera {
public:
    Status enumerateDevices(std::vector<std::string>&) override { return OK; }
    Status open(const char*) override { return OK; }
    Status initCamera() override { return OK; }
    std::string getSerialNumber() override { return ""; }
    Status getFrameNumber(std::uint64_t&) override { return OK; }
    Status getWidth(std::uint64_t&) override { return OK; }
    Status getHeight(std::uint64_t&) override { return OK; }
    Status grabImage(cv::Mat&) override { return OK; }
    Status triggerGrabImage(cv::Mat&) override { return OK; }
    Status close() override { return OK; }
    Status reserved1() override { return OK; }
    Status reserved2() override { return OK; }
    Status startGrabbing() override { return OK; }
    Status stopGrabbing() override { return OK; }
    Status triggerSoftware() override { return OK; }
    Status setPixelFormat(int) override { return OK; }
    Status setTriggerMode(int) override { return OK; }
    Status setTriggerSource(int) override { return OK; }
    float getExposureTime() override { return 0; }
    Status setExposureTime(float) override { return OK; }
    Status setTriggerDelay(int) override { return OK; }
    Status setGain(float) override { return OK; }
    float getGain() override { return 0; }
};

}  // namespace tevratest
