#include "CameraSettings.h"

#include <cstdio>
#include <map>
#include <mutex>

#include <TevraCamera.h>
#include <TevraCameraExtensions.h>
#include <tevrahost/PixelFormatNames.h>
#include <tevrahost/TriggerNames.h>

#include "ExitCode.h"

namespace tevracam {

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {

// Binning first (it changes the largest region), then the region: offsets to
// 0 so that any size fits, the size, then the offsets.
int applyRegion(CameraSession& session, const CameraSettings& settings) {
    TevraCamera& camera = session.camera();
    if (settings.binning) {
        session.remember({"BinningHorizontal", "BinningVertical"});
        for (const char* name : {"BinningHorizontal", "BinningVertical"}) {
            if (tevra::setIntFeature(camera, name, *settings.binning) != TevraCamera::OK) {
                return session.refusedFeature("--binning");
            }
        }
    }
    if (settings.roi) {
        const Region& roi = *settings.roi;
        session.remember({"OffsetX", "OffsetY", "Width", "Height"});
        for (const auto& [name, value] : {std::pair{"OffsetX", std::int64_t{0}}, std::pair{"OffsetY", std::int64_t{0}},
                                          std::pair{"Width", roi.width}, std::pair{"Height", roi.height},
                                          std::pair{"OffsetX", roi.x}, std::pair{"OffsetY", roi.y}}) {
            if (tevra::setIntFeature(camera, name, value) != TevraCamera::OK) return session.refusedFeature("--roi");
        }
    }
    return kExitSuccess;
}

// SFNC's AcquisitionFrameRate with its enable, or the older names.
int applyFrameRate(CameraSession& session, double framesPerSecond) {
    TevraCamera& camera = session.camera();
    session.remember({"AcquisitionFrameRate", "AcquisitionFrameRateAbs", "AcquisitionFrameRateEnable",
                      "AcquisitionFrameRateEnabled"});
    for (const char* enable : {"AcquisitionFrameRateEnable", "AcquisitionFrameRateEnabled"}) {
        tevra::FeatureInfo info;
        if (tevra::getFeatureInfo(camera, enable, info) == TevraCamera::OK &&
            tevra::setBoolFeature(camera, enable, true) != TevraCamera::OK) {
            return session.refusedFeature("--rate");
        }
    }
    tevra::FeatureInfo info;
    const char* rate = tevra::getFeatureInfo(camera, "AcquisitionFrameRate", info) == TevraCamera::OK
                           ? "AcquisitionFrameRate"
                           : "AcquisitionFrameRateAbs";
    if (tevra::setFloatFeature(camera, rate, framesPerSecond) != TevraCamera::OK)
        return session.refusedFeature("--rate");
    return kExitSuccess;
}

}  // namespace

// The pixel format setter reports no refusal; the first frame's channel count
// tells whether it was applied.
int applySettings(CameraSession& session, const CameraSettings& settings) {
    TevraCamera& camera = session.camera();
    if (settings.keep) session.keepChanges();
    if (settings.format) {
        session.remember({"PixelFormat"});
        camera.setPixelFormat(*settings.format);
    }
    if (const int exitCode = applyRegion(session, settings); exitCode != kExitSuccess) return exitCode;
    // A line source also sets the edge and the line to input.
    session.remember({"TriggerMode", "TriggerSource", "TriggerActivation"});
    if (settings.trigger != TriggerChoice::FreeRunning) {
        if (const Status status = camera.setTriggerMode(TevraCamera::TRIGGER_MODE_ON); status != TevraCamera::OK) {
            return session.refused("trigger mode on", status);
        }
        const int source =
            settings.trigger == TriggerChoice::Software ? TevraCamera::TRIGGER_SOURCE_SOFTWARE : settings.lineSource;
        if (const Status status = camera.setTriggerSource(source); status != TevraCamera::OK) {
            return session.refused(std::string("trigger source ") + tevra::triggerSourceName(source), status);
        }
    } else if (const Status status = camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF); status != TevraCamera::OK) {
        return session.refused("trigger mode off (free-running)", status);
    }
    if (settings.exposureMicroseconds) {
        session.remember({"ExposureTime", "ExposureTimeAbs", "ExposureAuto"});
        const float value = *settings.exposureMicroseconds;
        if (const Status status = camera.setExposureTime(value); status != TevraCamera::OK) {
            return session.refused("exposure time " + numberText(static_cast<double>(value)) + " us", status);
        }
    }
    if (settings.gain) {
        session.remember({"Gain", "GainRaw", "GainAbs", "GainAuto"});
        const float value = *settings.gain;
        if (const Status status = camera.setGain(value); status != TevraCamera::OK) {
            return session.refused("gain " + numberText(static_cast<double>(value)), status);
        }
    }
    if (settings.triggerDelayMilliseconds) {
        session.remember({"TriggerDelay", "TriggerDelayAbs"});
        const int value = *settings.triggerDelayMilliseconds;
        if (const Status status = camera.setTriggerDelay(value); status != TevraCamera::OK) {
            return session.refused("trigger delay " + std::to_string(value) + " ms", status);
        }
    }
    if (settings.framesPerSecond) return applyFrameRate(session, *settings.framesPerSecond);
    return kExitSuccess;
}

const char* formatName(PixelFormat format) {
    // Kept for the program's life, so that the name outlives any caller.
    static auto& names = *new std::map<PixelFormat, std::string>;
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    auto found = names.find(format);
    if (found == names.end()) found = names.emplace(format, tevra::pixelFormatSettingName(format)).first;
    return found->second.c_str();
}

int expectedChannels(PixelFormat format) { return tevra::pixelFormatChannels(format); }

std::string imageKind(const cv::Mat& image) {
    const bool mono = image.channels() == 1;
    if (!mono && image.channels() != 3) return "other";
    switch (image.depth()) {
        case CV_8U: return mono ? "mono8" : "rgb8";
        case CV_16U: return mono ? "mono16" : "rgb16";
        default: return "other";
    }
}

std::string exposureText(float microseconds) {
    if (microseconds == 0.0f) return "unavailable";
    return numberText(static_cast<double>(microseconds)) + " us";
}

std::string gainText(float gain) {
    if (gain == 0.0f) return "0 (or unavailable)";
    return numberText(static_cast<double>(gain));
}

}  // namespace tevracam
