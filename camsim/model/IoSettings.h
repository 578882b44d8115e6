#pragma once

// Reads the camera's trigger and line settings through its description: each
// trigger under its TriggerSelector entry, each line under its LineSelector
// entry, the host's selections put back afterwards. A feature the description
// lacks leaves its default (a camera without TriggerActivation fires on the
// rising edge, one without TriggerSelector has a frame-start trigger alone).

#include "Description.h"
#include "LineTriggers.h"

#include <string>
#include <vector>

namespace camsim {

// The I/O features the model implements, for the model to offer them.
const std::vector<std::string>& ioFeatureNames();

// The line number of an entry named "Line<N>"; -1 for any other name.
int lineNumber(const std::string& entry);

IoConfig readIoConfig(Description& description, IoClock::duration exposure, IoClock::duration period);

// Writes the lines' levels into LineStatus (under each LineSelector entry) and
// LineStatusAll, where the description has them.
void writeLineStatus(Description& description, const LineTriggers& triggers, IoClock::time_point now, bool acquiring);

}  // namespace camsim
