#include "CameraReconnect.h"

namespace tevracam {
namespace {

// Selectors of the interface's setters, as applySettings uses them.
constexpr int kPixelFormatMono8 = 0;
constexpr int kPixelFormatRgb8 = 1;
constexpr int kTriggerModeOff = 0;
constexpr int kTriggerModeOn = 1;
constexpr int kTriggerSourceSoftware = 0;

}  // namespace

tevra::KeptSettings keptSettingsOf(const CameraSettings& settings) {
    tevra::KeptSettings kept;
    kept.pixelFormat = settings.format == PixelFormat::Mono8 ? kPixelFormatMono8 : kPixelFormatRgb8;
    if (settings.trigger == TriggerChoice::Software) {
        kept.triggerMode = kTriggerModeOn;
        kept.triggerSource = kTriggerSourceSoftware;
    } else {
        kept.triggerMode = kTriggerModeOff;
    }
    kept.exposureMicroseconds = settings.exposureMicroseconds;
    kept.gain = settings.gain;
    kept.triggerDelayMilliseconds = settings.triggerDelayMilliseconds;
    return kept;
}

}  // namespace tevracam
