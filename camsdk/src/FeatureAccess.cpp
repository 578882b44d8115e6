#include "FeatureAccess.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "FeatureSelectors.h"
#include "LineTrigger.h"
#include "Log.h"
#include "Vocabulary.h"

namespace camsdk {
namespace {

constexpr std::uint32_t kLastTriggerLine = 3;  // TriggerSource 0..3: Line0..Line3

// Features that fix the payload's geometry: a stream's buffers are sized by
// them, so they stay as they are while grabbing.
constexpr const char* kLockedWhileGrabbing[] = {
    "PixelFormat", "Width", "Height", "BinningHorizontal", "BinningVertical", "GevSCPSPacketSize",
};

// Enumerations whose only value we write may be absent: the camera then only
// has that mode.
struct OptionalMode {
    const char* feature;
    std::uint32_t value;
};
constexpr OptionalMode kOptionalModes[] = {{"ExposureAuto", 0}, {"GainAuto", 0}, {"ExposureMode", 0}};

// What RGB8 falls back to, in order, on a camera without it.
constexpr std::uint32_t kColourFallbacks[] = {
    CAM_PIXEL_BGR8,     CAM_PIXEL_BAYERRG8, CAM_PIXEL_BAYERGR8,      CAM_PIXEL_BAYERGB8,
    CAM_PIXEL_BAYERBG8, CAM_PIXEL_YUV422_8, CAM_PIXEL_YUV422_8_UYVY,
};

// The feature's description when it exists and is of `kind`, else the status.
int describeAs(Device& device, const char* name, FeatureKind kind, FeatureInfo& info) {
    if (int status = device.describe(name, info)) return status;
    return info.kind == kind ? CAM_OK : CAM_E_FEATURE_TYPE;
}

int writeGate(const char* name, const FeatureInfo& info, bool grabbing) {
    if (lockedWhileGrabbing(name, grabbing) || !info.writable) return CAM_E_NOT_WRITABLE;
    return CAM_OK;
}

const EnumEntry* colourFallback(const FeatureInfo& info, const Vocabulary* vocabulary) {
    for (std::uint32_t code : kColourFallbacks) {
        if (const EnumEntry* entry = entryFor(info, vocabulary, code)) return entry;
    }
    return nullptr;
}

// --- Legacy names --------------------------------------------------------------

struct AliasCandidate {
    const char* name;
    FeatureKind kind;
};

FeatureNames::Alias resolveAlias(Device& device, const std::string& cameraName, const char* standard,
                                 std::initializer_list<AliasCandidate> candidates) {
    FeatureInfo info;
    FeatureNames::Alias alias;
    if (device.describe(standard, info) == CAM_OK) return alias;
    for (const auto& candidate : candidates) {
        if (device.describe(candidate.name, info) != CAM_OK || info.kind != candidate.kind) continue;
        alias.actual = candidate.name;
        alias.integer = candidate.kind == FeatureKind::Integer;
        logDebug("%s: no %s; %s%s is used in its place", cameraName.c_str(), standard, candidate.name,
                 alias.integer ? " (an integer: floats are rounded to its steps)" : "");
        return alias;
    }
    return alias;
}

const FeatureNames::Alias* aliasOf(const FeatureNames& names, const char* name) {
    const FeatureNames::Alias* alias = nullptr;
    if (std::strcmp(name, "ExposureTime") == 0) alias = &names.exposureTime;
    if (std::strcmp(name, "Gain") == 0) alias = &names.gain;
    if (std::strcmp(name, "TriggerDelay") == 0) alias = &names.triggerDelay;
    return alias != nullptr && !alias->actual.empty() ? alias : nullptr;
}

// The feature a float call by `name` reaches: the standard one, or its alias.
struct FloatTarget {
    const char* name = nullptr;
    bool integer = false;
};

int describeFloat(Device& device, const FeatureNames& names, const char* name, FloatTarget& target, FeatureInfo& info) {
    const auto* alias = aliasOf(names, name);
    target.name = alias != nullptr ? alias->actual.c_str() : name;
    target.integer = alias != nullptr && alias->integer;
    return describeAs(device, target.name, target.integer ? FeatureKind::Integer : FeatureKind::Float, info);
}

// A camera's range may reach 2^63 and beyond, where a plain cast is undefined:
// such a value saturates at the nearer end of int64.
std::int64_t saturatedInt64(double value) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (value >= kTwo63) return std::numeric_limits<std::int64_t>::max();
    if (!(value > -kTwo63)) return std::numeric_limits<std::int64_t>::min();  // NaN too
    return static_cast<std::int64_t>(value);
}

// The integer value nearest `value` that a feature described by `info` takes:
// on its increment from its minimum, within its range.
std::int64_t nearestStep(const FeatureInfo& info, double value) {
    const double step = info.increment > 1 ? info.increment : 1;
    double rounded = std::round(value);  // a range without a finite minimum has no steps to keep to
    if (std::isfinite(info.minimum)) {
        const double steps = std::round((value - info.minimum) / step);
        // Not minimum + 0 x step: an infinite increment would make it NaN.
        rounded = steps == 0 ? info.minimum : info.minimum + steps * step;
        if (rounded > info.maximum) rounded -= step;
        if (rounded < info.minimum) rounded = info.minimum;
    }
    return saturatedInt64(rounded);
}

// True when `name` is one of kOptionalModes, `value` its manual mode, and the
// camera holds that mode now.
bool holdsOptionalMode(Device& device, const FeatureInfo& info, const Vocabulary* vocabulary, const char* name,
                       std::uint32_t value) {
    bool optional = false;
    for (const auto& mode : kOptionalModes)
        optional = optional || (std::strcmp(mode.feature, name) == 0 && mode.value == value);
    if (!optional || vocabulary == nullptr) return false;
    EnumEntry held;
    std::uint32_t current = 0;
    return device.readEnum(name, held) == CAM_OK && valueFor(info, *vocabulary, held, current) && current == value;
}

// An enumeration write once the selector is placed: the checks, the entry of
// our value (with the colour fallback), then `beforeWrite`, then the write.
template <typename BeforeWrite>
int writeEnum(Device& device, FeatureNames& names, const char* name, std::uint32_t value, bool grabbing,
              BeforeWrite beforeWrite) {
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Enumeration, info)) {
        if (status == CAM_E_UNKNOWN_FEATURE) {
            for (const auto& optional : kOptionalModes) {
                if (std::strcmp(optional.feature, name) == 0 && optional.value == value) return CAM_OK;
            }
        }
        return status;
    }
    const auto* vocabulary = vocabularyOf(name);
    if (int status = writeGate(name, info, grabbing)) {
        // An auto mode the camera does not offer now (an auto exposure that
        // exists only while untriggered) that already holds the manual mode
        // asked for: the camera is as the host wants it.
        return holdsOptionalMode(device, info, vocabulary, name, value) ? CAM_OK : status;
    }
    const EnumEntry* entry = entryFor(info, vocabulary, value);
    if (entry == nullptr && value == CAM_PIXEL_RGB8 && std::strcmp(name, "PixelFormat") == 0) {
        entry = colourFallback(info, vocabulary);
        if (entry != nullptr && !names.colourFallbackLogged) {
            names.colourFallbackLogged = true;
            logWarning("the camera has no RGB8; PixelFormat %s selected instead, delivered as BGR",
                       quotedForLog(entry->name).c_str());
        }
    }
    if (entry == nullptr) return CAM_E_VALUE_NOT_ALLOWED;
    if (int status = beforeWrite()) return status;
    return device.writeEnum(name, *entry);
}

}  // namespace

// Whether `value` is the minimum plus a whole number of increments. The
// difference of two int64 needs 65 bits, so it is taken in 128; a minimum
// beyond 2^100 or not a number leaves no value on the increment.
bool onIncrement(const FeatureInfo& info, std::int64_t value) {
    __extension__ typedef __int128 Wide;
    constexpr double kTwo100 = 1267650600228229401496703205376.0;
    if (!(std::fabs(info.minimum) < kTwo100)) return false;
    const Wide offset = Wide{value} - static_cast<Wide>(info.minimum);
    if (!(info.increment < kTwo100)) return offset == 0;
    return offset % static_cast<Wide>(info.increment) == 0;
}

bool lockedWhileGrabbing(const char* name, bool grabbing) {
    if (!grabbing) return false;
    for (const char* locked : kLockedWhileGrabbing) {
        if (std::strcmp(name, locked) == 0) return true;
    }
    return false;
}

FeatureNames resolveFeatureNames(Device& device, const std::string& cameraName) {
    FeatureNames names;
    names.cameraName = cameraName;
    names.exposureTime = resolveAlias(device, cameraName, "ExposureTime", {{"ExposureTimeAbs", FeatureKind::Float}});
    names.gain =
        resolveAlias(device, cameraName, "Gain", {{"GainAbs", FeatureKind::Float}, {"GainRaw", FeatureKind::Integer}});
    names.triggerDelay = resolveAlias(device, cameraName, "TriggerDelay", {{"TriggerDelayAbs", FeatureKind::Float}});
    // What follows only tells a debug reader how the camera's modes and
    // selectors look; it reads many nodes (each enumeration's entries), which
    // a one-shot host such as `tevracam get` would wait for at every open.
    if (!debugLogged()) return names;
    for (const char* feature :
         {"TriggerMode", "TriggerSource", "ExposureMode", "ExposureAuto", "GainAuto", "PixelFormat"}) {
        FeatureInfo info;
        if (describeAs(device, feature, FeatureKind::Enumeration, info) != CAM_OK) {
            for (const auto& optional : kOptionalModes) {
                if (std::strcmp(optional.feature, feature) == 0) {
                    logDebug("%s: no %s; the camera has only the mode it would set", cameraName.c_str(), feature);
                }
            }
            continue;
        }
        const auto* vocabulary = vocabularyOf(feature);
        if (vocabulary != nullptr && !info.entries.empty() && !hasStandardNames(info, *vocabulary)) {
            logDebug("%s: no entry of %s has a standard name; its values are written as integers", cameraName.c_str(),
                     feature);
        }
    }
    logSelectorChoices(device, names);
    return names;
}

int setEnumFeature(Device& device, FeatureNames& names, const char* name, std::uint32_t value, bool grabbing) {
    if (int status = selectFor(device, names, name)) return status;
    const bool triggerMode = std::strcmp(name, "TriggerMode") == 0;
    auto write = [&] {
        return writeEnum(device, names, name, value, grabbing, [&] {
            // Only once the write is known to happen: a refused value leaves
            // every trigger as it was.
            return triggerMode ? turnOtherTriggersOff(device, names) : CAM_OK;
        });
    };
    const bool triggerSource = std::strcmp(name, "TriggerSource") == 0;
    int status = write();
    if (status == CAM_E_NOT_WRITABLE && !grabbing && triggerSource)
        status = withTriggerOff(device, names, status, write);
    if (triggerSource && status == CAM_E_VALUE_NOT_ALLOWED) {
        logWarning("%s: TriggerSource %u refused; the camera offers %s", names.cameraName.c_str(), value,
                   offeredEntries(device, name).c_str());
    }
    if (triggerSource && status == CAM_OK && value <= kLastTriggerLine) prepareLineTrigger(device, names, value);
    return status;
}

int getEnumFeature(Device& device, FeatureNames& names, const char* name, std::uint32_t& value) {
    if (int status = selectFor(device, names, name)) return status;
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Enumeration, info)) return status;
    EnumEntry current;
    if (int status = device.readEnum(name, current)) return status;
    if (const auto* vocabulary = vocabularyOf(name)) {
        if (valueFor(info, *vocabulary, current, value)) return CAM_OK;
        logWarning("%s holds entry %s (%lld), which has no value in the library's vocabulary", name,
                   quotedForLog(current.name).c_str(), static_cast<long long>(current.value));
        return CAM_E_ENTRY_UNMAPPED;
    }
    if (current.value < 0 || current.value > std::numeric_limits<std::uint32_t>::max()) {
        logWarning("enumeration %s holds %lld, outside 32 bits", name, static_cast<long long>(current.value));
        return CAM_E_UNKNOWN;
    }
    value = static_cast<std::uint32_t>(current.value);
    return CAM_OK;
}

int setFloatFeature(Device& device, FeatureNames& names, const char* name, float value, bool grabbing) {
    if (int status = selectFor(device, names, name)) return status;
    FloatTarget target;
    FeatureInfo info;
    if (int status = describeFloat(device, names, name, target, info)) return status;
    const char* actual = target.name;
    const bool integer = target.integer;
    if (int status = writeGate(actual, info, grabbing)) return status;
    // Written so that NaN, which compares false with everything, is refused.
    if (!std::isfinite(value) || !(value >= info.minimum && value <= info.maximum)) return CAM_E_VALUE_NOT_ALLOWED;
    if (integer) return device.writeInt(actual, nearestStep(info, value));
    return device.writeFloat(actual, value);
}

int getFloatFeature(Device& device, FeatureNames& names, const char* name, floatValue& value) {
    if (int status = selectFor(device, names, name)) return status;
    FloatTarget target;
    FeatureInfo info;
    if (int status = describeFloat(device, names, name, target, info)) return status;
    double current = 0;
    if (target.integer) {
        std::int64_t held = 0;
        if (int status = device.readInt(target.name, held)) return status;
        current = static_cast<double>(held);
    } else if (int status = device.readFloat(target.name, current)) {
        return status;
    }
    value = floatValue{};
    value.current = static_cast<float>(current);
    value.minimum = static_cast<float>(info.minimum);
    value.maximum = static_cast<float>(info.maximum);
    return CAM_OK;
}

int setIntFeature(Device& device, FeatureNames& names, const char* name, std::int64_t value, bool grabbing) {
    if (int status = selectFor(device, names, name)) return status;
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Integer, info)) return status;
    if (int status = writeGate(name, info, grabbing)) return status;
    const auto asDouble = static_cast<double>(value);
    // Written so that a range of NaN refuses every value.
    if (!(asDouble >= info.minimum && asDouble <= info.maximum)) return CAM_E_VALUE_NOT_ALLOWED;
    if (info.increment > 1 && !onIncrement(info, value)) return CAM_E_VALUE_NOT_ALLOWED;
    return device.writeInt(name, value);
}

int getIntFeature(Device& device, FeatureNames& names, const char* name, std::int64_t& value) {
    if (int status = selectFor(device, names, name)) return status;
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Integer, info)) return status;
    return device.readInt(name, value);
}

int executeFeature(Device& device, FeatureNames& names, const char* name) {
    if (int status = selectFor(device, names, name)) return status;
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Command, info)) return status;
    if (!info.writable) return CAM_E_NOT_WRITABLE;
    return device.execute(name);
}

int listEnumFeature(Device& device, FeatureNames& names, const char* name, std::vector<std::uint32_t>& values) {
    if (int status = selectFor(device, names, name)) return status;
    FeatureInfo info;
    if (int status = describeAs(device, name, FeatureKind::Enumeration, info)) return status;
    const Vocabulary* vocabulary = vocabularyOf(name);
    std::vector<std::uint32_t> listed;
    for (const auto& entry : info.entries) {
        std::uint32_t value = 0;
        if (vocabulary != nullptr && valueFor(info, *vocabulary, entry, value)) {
            listed.push_back(value);
            continue;
        }
        // Universal values (PFNC codes) mean the same outside our table too.
        const bool own = vocabulary == nullptr || vocabulary->universalValues;
        if (own && entry.value >= 0 && entry.value <= std::numeric_limits<std::uint32_t>::max()) {
            listed.push_back(static_cast<std::uint32_t>(entry.value));
        }
    }
    values = std::move(listed);
    return CAM_OK;
}

}  // namespace camsdk
