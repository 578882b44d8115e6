// The camera object's settings: each writes or reads GenICam features of the
// open camera by name. Nothing is cached here; the camera holds the state.

#include "haikang/CameraHaiKangImp.h"
#include "haikang/LibraryStatus.h"
#include "log/LogLine.h"

namespace tevra {
namespace {

constexpr const char* TRIGGER_MODE = "TriggerMode";
constexpr const char* TRIGGER_SOURCE = "TriggerSource";
constexpr const char* PIXEL_FORMAT = "PixelFormat";
constexpr const char* TRIGGER_SOFTWARE = "TriggerSoftware";
constexpr const char* EXPOSURE_MODE = "ExposureMode";
constexpr const char* EXPOSURE_AUTO = "ExposureAuto";
constexpr const char* EXPOSURE_TIME = "ExposureTime";
constexpr const char* TRIGGER_DELAY = "TriggerDelay";
constexpr const char* GAIN_AUTO = "GainAuto";
constexpr const char* GAIN = "Gain";

constexpr unsigned TRIGGER_MODE_OFF = 0;
constexpr unsigned TRIGGER_MODE_ON = 1;
constexpr unsigned TRIGGER_SOURCE_LINE0 = 0;
constexpr unsigned EXPOSURE_MODE_TIMED = 0;
constexpr unsigned AUTO_OFF = 0;
constexpr double MICROSECONDS_PER_MILLISECOND = 1000.0;

// TriggerSource values by the selector of setTriggerSource.
constexpr unsigned TRIGGER_SOURCES[] = {
    7,   // 0: Software
    0,   // 1: Line0
    2,   // 2: Line2
    3,   // 3: Line3
    13,  // 4
};
constexpr int TRIGGER_SOURCE_COUNT = sizeof TRIGGER_SOURCES / sizeof TRIGGER_SOURCES[0];

}  // namespace

Status CameraHaiKangImp::initCamera() {
    int status = device.setEnumValue(TRIGGER_MODE, TRIGGER_MODE_ON);
    if (status != CAM_OK) logLine(LogLevel::Warning, "Set Trigger mode fail! nRet[%#x]\r\n", low32(status));
    status = device.setEnumValue(TRIGGER_SOURCE, TRIGGER_SOURCE_LINE0);
    if (status != CAM_OK) logLine(LogLevel::Warning, "Set Trigger source fail! nRet[%#x]\r\n", low32(status));
    status = device.setEnumValue(PIXEL_FORMAT, CAM_PIXEL_RGB8);
    if (status != CAM_OK) logLine(LogLevel::Warning, "error: Set PixelFormat fail [%x]\n", low32(status));
    return OK;
}

Status CameraHaiKangImp::triggerSoftware() { return libraryStatus(device.setCommandValue(TRIGGER_SOFTWARE)); }

Status CameraHaiKangImp::setPixelFormat(int format) {
    unsigned pixelType = 0;
    switch (format) {
        case 0: pixelType = CAM_PIXEL_MONO8; break;
        case 1: pixelType = CAM_PIXEL_RGB8; break;
        default: logLine(LogLevel::Warning, "error: Unsupport PixelFormat\n"); return OK;
    }
    int status = device.setEnumValue(PIXEL_FORMAT, pixelType);
    if (status != CAM_OK) logLine(LogLevel::Warning, "error: Set PixelFormat fail [%x]\n", low32(status));
    return OK;
}

Status CameraHaiKangImp::setTriggerMode(int mode) {
    switch (mode) {
        case 0: return libraryStatus(device.setEnumValue(TRIGGER_MODE, TRIGGER_MODE_OFF));
        case 1: return libraryStatus(device.setEnumValue(TRIGGER_MODE, TRIGGER_MODE_ON));
        default: return NOT_FOUND;
    }
}

Status CameraHaiKangImp::setTriggerSource(int selector) {
    if (selector < 0 || selector >= TRIGGER_SOURCE_COUNT) return NOT_FOUND;
    return libraryStatus(device.setEnumValue(TRIGGER_SOURCE, TRIGGER_SOURCES[selector]));
}

float CameraHaiKangImp::getExposureTime() {
    floatValue value{};
    if (device.getFloatValue(EXPOSURE_TIME, &value) != CAM_OK) return 0.0f;
    return value.current;
}

Status CameraHaiKangImp::setExposureTime(float value) {
    int status = device.setEnumValue(EXPOSURE_MODE, EXPOSURE_MODE_TIMED);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "set ExposureMode error , ret = %d", status);
        return libraryStatus(status);
    }
    status = device.setEnumValue(EXPOSURE_AUTO, AUTO_OFF);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "set ExposureAuto error , ret = %d", status);
        return libraryStatus(status);
    }
    status = device.setFloatValue(EXPOSURE_TIME, value);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "set ExposureTime error , ret = %d", status);
        return libraryStatus(status);
    }
    return OK;
}

Status CameraHaiKangImp::setTriggerDelay(int milliseconds) {
    // Formed in floating point, so that no int overflows; the camera refuses
    // what is outside its range.
    const float microseconds = static_cast<float>(milliseconds * MICROSECONDS_PER_MILLISECOND);
    int status = device.setFloatValue(TRIGGER_DELAY, microseconds);
    if (status != CAM_OK) logLine(LogLevel::Error, "set TriggerDelay error , ret = %d", status);
    return libraryStatus(status);
}

Status CameraHaiKangImp::setGain(float value) {
    int status = device.setEnumValue(GAIN_AUTO, AUTO_OFF);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "set GainAuto error , ret = %d", status);
        return libraryStatus(status);
    }
    status = device.setFloatValue(GAIN, value);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "set Gain error , ret = %d", status);
        return libraryStatus(status);
    }
    return OK;
}

float CameraHaiKangImp::getGain() {
    floatValue value{};
    int status = device.getFloatValue(GAIN, &value);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "GET Gain error , ret = %d", status);
        return 0.0f;
    }
    return value.current;
}

}  // namespace tevra
