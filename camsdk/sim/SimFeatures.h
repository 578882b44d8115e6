#pragma once

// The GenICam-like features of one simulated camera: names, kinds, entries and
// ranges, the values the camera holds, and what the camera itself locks (an
// auto mode locks its value). The table is in SimFeatures.cpp. The meaning of a
// feature call (check order, vocabulary, locks while grabbing) is the front's
// (FeatureAccess.h); this class describes, reads and writes.
// Names are case-sensitive, as in GenICam.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Provider.h"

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
    // `pixelFormats`: the PixelFormat entries the camera offers, the first one
    // held at power-on.
    Features(std::uint32_t transportType, const std::vector<std::uint32_t>& pixelFormats);

    int describe(const char* name, FeatureInfo& info) const;
    int readEnum(const char* name, EnumEntry& current) const;
    int writeEnum(const char* name, const EnumEntry& entry, FeatureId& written);
    int readFloat(const char* name, double& value) const;
    int writeFloat(const char* name, double value);
    int readInt(const char* name, std::int64_t& value) const;
    int writeInt(const char* name, std::int64_t value);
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

    // The feature's index in the table, or -1 when this camera has none of that
    // name (or of that kind, when `kind` is given).
    int find(const char* name) const;
    int findKind(const char* name, FeatureKind kind) const;
    bool writable(FeatureId id) const;
    const std::vector<EnumEntry>& entriesOf(int index) const;

    std::uint32_t transportType;
    std::vector<EnumEntry> pixelFormatEntries;
    std::array<Value, static_cast<std::size_t>(FeatureId::Count)> values;
};

}  // namespace camsdk::sim
