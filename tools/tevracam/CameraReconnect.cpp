#include "CameraReconnect.h"

namespace tevracam {

tevra::KeptSettings keptSettingsOf(const CameraSettings& settings) {
    tevra::KeptSettings kept;
    kept.pixelFormat = settings.format;
    if (settings.trigger != TriggerChoice::FreeRunning) {
        kept.triggerMode = TevraCamera::TRIGGER_MODE_ON;
        kept.triggerSource =
            settings.trigger == TriggerChoice::Software ? TevraCamera::TRIGGER_SOURCE_SOFTWARE : settings.lineSource;
    } else {
        kept.triggerMode = TevraCamera::TRIGGER_MODE_OFF;
    }
    kept.exposureMicroseconds = settings.exposureMicroseconds;
    kept.gain = settings.gain;
    kept.triggerDelayMilliseconds = settings.triggerDelayMilliseconds;
    return kept;
}

}  // namespace tevracam
