#include "FeatureSelectors.h"

#include <cstring>
#include <string>

#include "Log.h"
#include "Vocabulary.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {
namespace {

constexpr const char* kTriggerSelector = "TriggerSelector";
constexpr const char* kGainSelector = "GainSelector";

constexpr const char* kTriggerFeatures[] = {
    "TriggerMode", "TriggerSource", "TriggerSoftware", "TriggerDelay", "TriggerDelayAbs", "TriggerActivation",
};
constexpr const char* kGainFeatures[] = {"Gain", "GainAbs", "GainRaw", "GainAuto"};

// The frame-start trigger, in order of preference: a camera without FrameStart
// starts each frame by one of the others.
constexpr const char* kFrameStartEntries[] = {"FrameStart", "FrameBurstStart", "AcquisitionStart", "ExposureStart"};
constexpr const char* kGainEntries[] = {"All", "AnalogAll"};

struct Selector {
    const char* name;
    const char* const* preferred;
    std::size_t preferredCount;
    std::string FeatureNames::*logged;  // the choice last logged
};

constexpr Selector kTrigger{kTriggerSelector, kFrameStartEntries, std::size(kFrameStartEntries),
                            &FeatureNames::triggerChoice};
constexpr Selector kGain{kGainSelector, kGainEntries, std::size(kGainEntries), &FeatureNames::gainChoice};

template <std::size_t N>
bool listed(const char* const (&names)[N], const char* name) {
    for (const char* listedName : names) {
        if (std::strcmp(listedName, name) == 0) return true;
    }
    return false;
}

// What a selector is now and which of its entries the library addresses.
struct SelectorState {
    enum class Kind { Absent, ReadOnly, NoneOffered, Chosen } kind = Kind::Absent;
    FeatureInfo info;
    EnumEntry chosen;
};

int describeSelector(Device& device, const Selector& selector, SelectorState& state) {
    state = SelectorState{};
    const int status = device.describe(selector.name, state.info);
    if (status == CAM_E_UNKNOWN_FEATURE) return CAM_OK;
    if (status != CAM_OK) return status;
    if (state.info.kind != FeatureKind::Enumeration) return CAM_OK;  // nothing the library can select by
    if (!state.info.writable) {
        state.kind = SelectorState::Kind::ReadOnly;
        return CAM_OK;
    }
    for (std::size_t i = 0; i < selector.preferredCount; ++i) {
        for (const auto& entry : state.info.entries) {
            if (entry.name == selector.preferred[i]) {
                state.kind = SelectorState::Kind::Chosen;
                state.chosen = entry;
                return CAM_OK;
            }
        }
    }
    state.kind = SelectorState::Kind::NoneOffered;
    return CAM_OK;
}

std::string heldEntry(Device& device, const char* selector) {
    EnumEntry held;
    if (device.readEnum(selector, held) != CAM_OK) return "(unreadable)";
    return held.name.empty() ? std::to_string(held.value) : held.name;
}

// One debug line when what the selector addresses differs from the last line.
void logChoice(Device& device, FeatureNames& names, const Selector& selector, const SelectorState& state) {
    std::string choice;
    switch (state.kind) {
        case SelectorState::Kind::Absent: return;
        case SelectorState::Kind::ReadOnly: choice = "read-only, left at " + heldEntry(device, selector.name); break;
        case SelectorState::Kind::NoneOffered:
            choice = "offers none of the library's entries, left at " + heldEntry(device, selector.name);
            break;
        case SelectorState::Kind::Chosen: choice = state.chosen.name; break;
    }
    std::string& logged = names.*selector.logged;
    if (choice == logged) return;
    logged = choice;
    logDebug("%s: %s %s", names.cameraName.c_str(), selector.name, quotedForLog(choice, 128).c_str());
}

// Writes `entry` to the selector unless it holds it already.
int selectEntry(Device& device, const char* selector, const EnumEntry& entry) {
    EnumEntry held;
    if (device.readEnum(selector, held) == CAM_OK && held.name == entry.name && held.value == entry.value) {
        return CAM_OK;
    }
    return device.writeEnum(selector, entry);
}

int select(Device& device, FeatureNames& names, const Selector& selector) {
    // Most of the time the selector holds the first choice already: then
    // nothing is written, and the camera need not list its entries.
    EnumEntry held;
    if (device.readEnum(selector.name, held) == CAM_OK && held.name == selector.preferred[0]) return CAM_OK;
    SelectorState state;
    if (int status = describeSelector(device, selector, state)) return status;
    logChoice(device, names, selector, state);
    if (state.kind != SelectorState::Kind::Chosen) return CAM_OK;
    return selectEntry(device, selector.name, state.chosen);
}

// TriggerMode Off for the trigger the selector holds now, unless it is off.
void turnSelectedTriggerOff(Device& device, FeatureNames& names, const std::string& trigger) {
    FeatureInfo info;
    if (device.describe("TriggerMode", info) != CAM_OK || info.kind != FeatureKind::Enumeration) return;
    const Vocabulary* vocabulary = vocabularyOf("TriggerMode");
    EnumEntry held;
    std::uint32_t mode = CAM_TRIGGER_MODE_OFF;
    if (device.readEnum("TriggerMode", held) == CAM_OK && valueFor(info, *vocabulary, held, mode) &&
        mode == CAM_TRIGGER_MODE_OFF) {
        return;
    }
    const EnumEntry* off = entryFor(info, vocabulary, CAM_TRIGGER_MODE_OFF);
    const int status = !info.writable   ? CAM_E_NOT_WRITABLE
                       : off == nullptr ? CAM_E_VALUE_NOT_ALLOWED
                                        : device.writeEnum("TriggerMode", *off);
    if (status == CAM_OK) {
        logDebug("%s: the %s trigger was on; turned off", names.cameraName.c_str(), quotedForLog(trigger).c_str());
    } else {
        logWarning("%s: the %s trigger stays on (%s): frames may wait for it", names.cameraName.c_str(),
                   quotedForLog(trigger).c_str(), MV_CC_StatusName(status));
    }
}

}  // namespace

bool isTriggerFeature(const char* name) { return listed(kTriggerFeatures, name); }

int selectFor(Device& device, FeatureNames& names, const char* name) {
    if (isTriggerFeature(name)) return select(device, names, kTrigger);
    if (listed(kGainFeatures, name)) return select(device, names, kGain);
    return CAM_OK;
}

int turnOtherTriggersOff(Device& device, FeatureNames& names) {
    SelectorState state;
    if (int status = describeSelector(device, kTrigger, state)) return status;
    logChoice(device, names, kTrigger, state);
    if (state.kind != SelectorState::Kind::Chosen) return CAM_OK;
    for (const auto& entry : state.info.entries) {
        if (entry.name == state.chosen.name) continue;
        if (device.writeEnum(kTriggerSelector, entry) != CAM_OK) continue;  // not selectable now: nothing to turn off
        turnSelectedTriggerOff(device, names, entry.name);
    }
    return selectEntry(device, kTriggerSelector, state.chosen);
}

int turnOtherTriggersOffAtStart(Device& device, FeatureNames& names) {
    EnumEntry before;
    const bool known = select(device, names, kTrigger) == CAM_OK && device.readEnum("TriggerMode", before) == CAM_OK;
    if (int status = turnOtherTriggersOff(device, names)) return status;
    EnumEntry after;
    if (!known || device.readEnum("TriggerMode", after) != CAM_OK || after.name == before.name) return CAM_OK;
    logDebug("%s: the frame-start trigger shares its mode with another; %s again", names.cameraName.c_str(),
             quotedForLog(before.name).c_str());
    return device.writeEnum("TriggerMode", before);
}

int withTriggerOff(Device& device, FeatureNames& names, int refused, const std::function<int()>& write) {
    FeatureInfo info;
    if (device.describe("TriggerMode", info) != CAM_OK || info.kind != FeatureKind::Enumeration || !info.writable) {
        return refused;
    }
    const Vocabulary* vocabulary = vocabularyOf("TriggerMode");
    EnumEntry held;
    std::uint32_t mode = CAM_TRIGGER_MODE_OFF;
    if (device.readEnum("TriggerMode", held) != CAM_OK || !valueFor(info, *vocabulary, held, mode) ||
        mode != CAM_TRIGGER_MODE_ON) {
        return refused;
    }
    const EnumEntry* off = entryFor(info, vocabulary, CAM_TRIGGER_MODE_OFF);
    if (off == nullptr || device.writeEnum("TriggerMode", *off) != CAM_OK) return refused;
    const int status = write();
    const int restored = device.writeEnum("TriggerMode", held);
    if (restored != CAM_OK) {
        logWarning("%s: the trigger could not be turned on again after a new TriggerSource (%s)",
                   names.cameraName.c_str(), MV_CC_StatusName(restored));
        return status != CAM_OK ? status : restored;
    }
    if (status == CAM_OK) {
        logDebug("%s: TriggerSource takes a write only while the trigger is off; written so", names.cameraName.c_str());
    }
    return status;
}

void logSelectorChoices(Device& device, FeatureNames& names) {
    for (const Selector* selector : {&kTrigger, &kGain}) {
        SelectorState state;
        if (describeSelector(device, *selector, state) == CAM_OK) logChoice(device, names, *selector, state);
    }
}

}  // namespace camsdk
