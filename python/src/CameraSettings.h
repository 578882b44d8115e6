#pragma once

// What the camera holds for Camera's properties, read from its features by
// name, and the sentence of a refused setting.
//
// The properties write through the interface's setters (which find legacy
// names such as ExposureTimeAbs, and which the reconnecting camera keeps).
// Those setters say only that a value was refused; the sentence that names
// the value and what the camera takes comes from writing the same value to
// the feature by name, which the camera refuses again without a change
// (TevraCameraExtensions.h, lastRefusal). All of these run without the GIL.

#include <initializer_list>
#include <string>

#include <tevrahost/PixelFormatNames.h>

#include "TevraCamera.h"

namespace tevrapy {

// The first of `names` that the camera has; empty when it has none.
std::string firstFeature(TevraCamera& camera, std::initializer_list<const char*> names);

// The camera's sentence for `value` written to the first of `names` it has
// (a float feature, or an integer one rounded); empty when it has none of
// them or takes the value now.
std::string numberRefusal(TevraCamera& camera, std::initializer_list<const char*> names, double value);

// The camera's sentence for `entry` written to the enumeration `name`; empty
// when it takes the entry now.
std::string entryRefusal(TevraCamera& camera, const char* name, const std::string& entry);

// The TriggerSource entry of a source's name: "line0" is Line0, "source13"
// Source13, "software" Software.
std::string triggerSourceEntry(const std::string& name);

// An entry as pixel_format and trigger_source read it: in lower case
// ("rgb8", "bayerrg12", "line0", "source13"), as they are set; an older
// camera's RGB8Packed as "rgb8".
std::string entryAsProperty(const std::string& entry);

// Whether the camera holding `entry` after setPixelFormat(asked.setting) took
// it: the format asked for (RGB8Packed for RGB8, as older cameras name it),
// or for rgb8 the 8-bit colour format the library selects on a camera
// without RGB8. An entry that names no format of the table counts as taken:
// the library matched it by its code.
bool pixelFormatTaken(const tevra::PixelFormatChoice& asked, const std::string& entry);

}  // namespace tevrapy
