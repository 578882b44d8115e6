// The camera object's settings: each writes or reads GenICam features of the
// open camera by name. Nothing is cached here; the camera holds the state.

#include "haikang/CameraHaiKangImp.h"
#include "haikang/FeatureNames.h"
#include "haikang/LibraryStatus.h"
#include "log/LogLine.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevra {
namespace {

constexpr double kMicrosecondsPerMillisecond = 1000.0;

// TriggerSource values by the selector of setTriggerSource.
constexpr unsigned kTriggerSources[] = {
    CAM_TRIGGER_SOURCE_SOFTWARE,  // 0
    CAM_TRIGGER_SOURCE_LINE0,     // 1
    CAM_TRIGGER_SOURCE_LINE2,     // 2
    CAM_TRIGGER_SOURCE_LINE3,     // 3
    CAM_TRIGGER_SOURCE_13,        // 4
};
constexpr int kTriggerSourceCount = sizeof kTriggerSources / sizeof kTriggerSources[0];

// 0 and 1 by the interface's first two selectors; any other value only when
// it is the PFNC code of a format the frame conversion takes.
bool pixelTypeOf(int format, unsigned& pixelType) {
    if (format == 0 || format == 1) {
        pixelType = format == 0 ? CAM_PIXEL_MONO8 : CAM_PIXEL_RGB8;
        return true;
    }
    for (const auto& known : TEVRA_PIXEL_FORMATS) {
        if (known.code == format) {
            pixelType = static_cast<unsigned>(format);
            return true;
        }
    }
    return false;
}

// One write of a setting; a refusal is logged as an error naming the feature.
int setEnumLogged(HaiKangDevice& device, const char* feature, unsigned value) {
    const int status = device.setEnumValue(feature, value);
    if (status != CAM_OK) logLine(LogLevel::Error, "set %s error , ret = %d", feature, status);
    return status;
}

int setFloatLogged(HaiKangDevice& device, const char* feature, float value) {
    const int status = device.setFloatValue(feature, value);
    if (status != CAM_OK) logLine(LogLevel::Error, "set %s error , ret = %d", feature, status);
    return status;
}

}  // namespace

Status CameraHaiKangImp::initCamera() {
    int status = device.setEnumValue(kTriggerModeFeature, CAM_TRIGGER_MODE_ON);
    if (status != CAM_OK) logLine(LogLevel::Warning, "Set Trigger mode fail! nRet[%#x]\r\n", low32(status));
    status = device.setEnumValue(kTriggerSourceFeature, CAM_TRIGGER_SOURCE_LINE0);
    if (status != CAM_OK) logLine(LogLevel::Warning, "Set Trigger source fail! nRet[%#x]\r\n", low32(status));
    status = device.setEnumValue(kPixelFormatFeature, CAM_PIXEL_RGB8);
    if (status != CAM_OK) logLine(LogLevel::Warning, "error: Set PixelFormat fail [%x]\n", low32(status));
    return OK;
}

Status CameraHaiKangImp::triggerSoftware() { return libraryStatus(device.setCommandValue(kTriggerSoftwareCommand)); }

Status CameraHaiKangImp::setPixelFormat(int format) {
    unsigned pixelType = 0;
    if (!pixelTypeOf(format, pixelType)) {
        logLine(LogLevel::Warning, "error: Unsupport PixelFormat\n");
        return OK;
    }
    int status = device.setEnumValue(kPixelFormatFeature, pixelType);
    if (status != CAM_OK) logLine(LogLevel::Warning, "error: Set PixelFormat fail [%x]\n", low32(status));
    return OK;
}

Status CameraHaiKangImp::setTriggerMode(int mode) {
    switch (mode) {
        case 0: return libraryStatus(device.setEnumValue(kTriggerModeFeature, CAM_TRIGGER_MODE_OFF));
        case 1: return libraryStatus(device.setEnumValue(kTriggerModeFeature, CAM_TRIGGER_MODE_ON));
        default: return NOT_FOUND;
    }
}

Status CameraHaiKangImp::setTriggerSource(int selector) {
    if (selector < 0 || selector >= kTriggerSourceCount) return NOT_FOUND;
    return libraryStatus(device.setEnumValue(kTriggerSourceFeature, kTriggerSources[selector]));
}

float CameraHaiKangImp::getExposureTime() {
    floatValue value{};
    if (device.getFloatValue(kExposureTimeFeature, &value) != CAM_OK) return 0.0f;
    return value.current;
}

Status CameraHaiKangImp::setExposureTime(float value) {
    int status = setEnumLogged(device, kExposureModeFeature, CAM_EXPOSURE_MODE_TIMED);
    if (status == CAM_OK) status = setEnumLogged(device, kExposureAutoFeature, CAM_AUTO_OFF);
    if (status == CAM_OK) status = setFloatLogged(device, kExposureTimeFeature, value);
    return libraryStatus(status);
}

Status CameraHaiKangImp::setTriggerDelay(int milliseconds) {
    // Formed in floating point, so that no int overflows; the camera refuses
    // what is outside its range.
    const float microseconds = static_cast<float>(milliseconds * kMicrosecondsPerMillisecond);
    return libraryStatus(setFloatLogged(device, kTriggerDelayFeature, microseconds));
}

Status CameraHaiKangImp::setGain(float value) {
    int status = setEnumLogged(device, kGainAutoFeature, CAM_AUTO_OFF);
    if (status == CAM_OK) status = setFloatLogged(device, kGainFeature, value);
    return libraryStatus(status);
}

float CameraHaiKangImp::getGain() {
    floatValue value{};
    int status = device.getFloatValue(kGainFeature, &value);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "GET Gain error , ret = %d", status);
        return 0.0f;
    }
    return value.current;
}

}  // namespace tevra
