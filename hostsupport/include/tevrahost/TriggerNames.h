#pragma once

// The trigger sources a host lets its user name ("software", "line0", ...),
// each with the selector TevraCamera::setTriggerSource takes for it.

#include <optional>
#include <string>
#include <vector>

#include "Export.h"

namespace tevra {

// A trigger source by the name a user types.
struct TriggerSourceName {
    const char* name;  // lower case, as the user types it
    int setting;       // TevraCamera::TRIGGER_SOURCE_SOFTWARE, ...
};

// Every source, in the order of the interface's selectors.
TEVRA_HOST_EXPORT const std::vector<TriggerSourceName>& triggerSourceNames();

// The selector of a name (exact, lower case), or nothing for another name.
TEVRA_HOST_EXPORT std::optional<int> triggerSourceSetting(const std::string& name);

// The name of a selector, or "unknown" for another value.
TEVRA_HOST_EXPORT const char* triggerSourceName(int setting);

}  // namespace tevra
