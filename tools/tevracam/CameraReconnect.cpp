#include "CameraReconnect.h"

namespace tevracam {

tevra::KeptSettings keptSettingsOf(const CameraSettings& settings) {
    tevra::KeptSettings kept;
    kept.pixelFormat = settings.format;
    if (settings.trigger == TriggerChoice::Software) {
        kept.triggerMode = TevraCamera::TRIGGER_MODE_ON;
        kept.triggerSource = TevraCamera::TRIGGER_SOURCE_SOFTWARE;
    } else {
        kept.triggerMode = TevraCamera::TRIGGER_MODE_OFF;
    }
    kept.exposureMicroseconds = settings.exposureMicroseconds;
    kept.gain = settings.gain;
    kept.triggerDelayMilliseconds = settings.triggerDelayMilliseconds;
    return kept;
}

}  // namespace tevracam
