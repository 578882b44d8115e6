#pragma once

// The GenICam-like feature table of one simulated camera: names, kinds,
// entries and ranges, the values the camera holds, and the rules that refuse a
// write. The table itself is in SimFeatures.cpp.
//
// Checks, in this order, each with its own status:
//   no feature of that name (or not on this transport)  CAM_E_UNKNOWN_FEATURE
//   the feature is of another kind                       CAM_E_FEATURE_TYPE
//   not writable now (auto mode on, locked while grabbing) CAM_E_NOT_WRITABLE
//   not an entry, outside the range, NaN                 CAM_E_VALUE_NOT_ALLOWED
// Names are case-sensitive, as in GenICam.

#include <array>
#include <cstdint>
#include <string>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::sim {

enum class FeatureId {
    TriggerMode,
    TriggerSource,
    PixelFormat,
    ExposureMode,
    ExposureAuto,
    GainAuto,
    ExposureTime,
    Gain,
    TriggerDelay,
    GevSCPSPacketSize,
    TriggerSoftware,
    Count,
};

// Entry values the camera logic looks at.
constexpr std::uint32_t kTriggerModeOff = 0;
constexpr std::uint32_t kTriggerModeOn = 1;
constexpr std::uint32_t kTriggerSourceSoftware = 7;
constexpr std::uint32_t kAutoOff = 0;

class Features {
public:
    explicit Features(std::uint32_t transportType);

    // `grabbing` tells whether the stream runs, for the features it locks.
    int setEnum(const char* name, std::uint32_t value, bool grabbing);
    int getEnum(const char* name, std::uint32_t& value) const;
    int setFloat(const char* name, float value, bool grabbing);
    int getFloat(const char* name, floatValue& value) const;
    int setInt(const char* name, std::int64_t value, bool grabbing);
    int getInt(const char* name, std::int64_t& value) const;
    // CAM_OK with the command's id when `name` is a command; the camera acts on it.
    int command(const char* name, FeatureId& which) const;

    // The held value of a non-command feature, as a number (camtest::simFeatureValue).
    bool numericValue(const std::string& name, double& value) const;

    // The held value of an enumeration or integer, for the camera's own logic.
    std::int64_t held(FeatureId id) const { return values[static_cast<std::size_t>(id)].integer; }

private:
    struct Value {
        std::int64_t integer = 0;  // enumerations and integers
        float real = 0;            // floats
    };

    // The feature's index in the table, or -1 when this camera has none of that name.
    int find(const char* name) const;
    bool writable(FeatureId id, bool grabbing) const;

    std::uint32_t transportType;
    std::array<Value, static_cast<std::size_t>(FeatureId::Count)> values;
};

}  // namespace camsdk::sim
