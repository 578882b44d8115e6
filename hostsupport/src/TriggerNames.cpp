#include "tevrahost/TriggerNames.h"

#include <TevraCamera.h>

namespace tevra {

const std::vector<TriggerSourceName>& triggerSourceNames() {
    static const std::vector<TriggerSourceName> names = {
        {"software", TevraCamera::TRIGGER_SOURCE_SOFTWARE}, {"line0", TevraCamera::TRIGGER_SOURCE_LINE0},
        {"line2", TevraCamera::TRIGGER_SOURCE_LINE2},       {"line3", TevraCamera::TRIGGER_SOURCE_LINE3},
        {"source13", TevraCamera::TRIGGER_SOURCE_13},
    };
    return names;
}

std::optional<int> triggerSourceSetting(const std::string& name) {
    for (const TriggerSourceName& source : triggerSourceNames()) {
        if (name == source.name) return source.setting;
    }
    return std::nullopt;
}

const char* triggerSourceName(int setting) {
    for (const TriggerSourceName& source : triggerSourceNames()) {
        if (setting == source.setting) return source.name;
    }
    return "unknown";
}

}  // namespace tevra
