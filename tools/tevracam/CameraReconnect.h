#pragma once

// tevracam's use of the reconnecting camera (grab --reconnect, view): the
// settings the tool applied, in the form the reconnecting camera keeps them.

#include <tevrahost/KeptSettings.h>

#include "CameraSettings.h"

namespace tevracam {

// What applySettings set, so that a reconnect sets it again.
tevra::KeptSettings keptSettingsOf(const CameraSettings& settings);

}  // namespace tevracam
