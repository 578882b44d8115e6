#pragma once

// What a trigger on an input line needs beyond its TriggerSource: the rising
// edge (TriggerActivation, where the camera has it) and the line itself set
// to input (LineSelector, LineMode). And the entries a camera offers, for the
// log line of a refused enumeration value.

#include <cstdint>
#include <string>

#include "FeatureAccess.h"

namespace camsdk {

// After TriggerSource took line `line` (0..3): TriggerActivation RisingEdge and
// LineSelector Line<line> with LineMode Input, each where the camera has it and
// takes it. A refusal is logged, never returned: the source itself is set.
void prepareLineTrigger(Device& device, FeatureNames& names, std::uint32_t line);

// "Line1, Line2, Software": the entries of enumeration `name` offered now.
std::string offeredEntries(Device& device, const char* name);

}  // namespace camsdk
