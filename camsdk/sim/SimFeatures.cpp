// The feature table of a simulated camera and its write rules (SimFeatures.h).
//
// | Feature            | Kind        | Entries / range                               | Default  | Not writable while |
// |--------------------|-------------|-----------------------------------------------|----------|--------------------|
// | TriggerMode        | enumeration | 0 Off, 1 On                                   | 0 Off    |                    |
// | TriggerSource      | enumeration | 0..3 Line0..Line3, 7 Software, 13             | 7        |                    |
// | PixelFormat        | enumeration | 0x01080001 Mono8, 0x02180014 RGB8             | Mono8    | grabbing           |
// | ExposureMode       | enumeration | 0 Timed                                       | 0        |                    |
// | ExposureAuto       | enumeration | 0 Off, 1 Once, 2 Continuous                   | 0 Off    |                    |
// | GainAuto           | enumeration | 0 Off, 1 Once, 2 Continuous                   | 0 Off    |                    |
// | ExposureTime       | float (µs)  | 15 to 10,000,000                              | 10000    | ExposureAuto != Off|
// | Gain               | float (dB)  | 0 to 24                                       | 0        | GainAuto != Off    |
// | TriggerDelay       | float (µs)  | 0 to 16,000,000                               | 0        |                    |
// | GevSCPSPacketSize  | integer     | 576 to 9000 bytes, GigE cameras only          | 1500     | grabbing           |
// | TriggerSoftware    | command     |                                               |          |                    |
//
// TriggerSource defaults to Software so that TriggerMode On alone gives a camera
// that TriggerSoftware drives. "Once" is held as written: the simulator does not
// fall back to Off by itself, so a host reads back what it wrote. TriggerDelay
// and ExposureTime are held, not simulated: frames are not delayed by them.

#include "SimFeatures.h"

#include <cstring>

namespace camsdk::sim {
namespace {

enum class Kind { Enumeration, Float, Integer, Command };

struct FeatureInfo {
    FeatureId id;
    const char* name;
    Kind kind;
    std::array<std::uint32_t, 6> entries;  // enumerations: the first entryCount
    std::size_t entryCount;
    double minimum;  // floats and integers
    double maximum;
    double initial;
    bool gigeOnly;
};

constexpr std::size_t kFeatureCount = static_cast<std::size_t>(FeatureId::Count);

// In FeatureId order.
const std::array<FeatureInfo, kFeatureCount> kTable = {{
    {FeatureId::TriggerMode, "TriggerMode", Kind::Enumeration, {0, 1}, 2, 0, 0, kTriggerModeOff, false},
    {FeatureId::TriggerSource, "TriggerSource", Kind::Enumeration, {0, 1, 2, 3, 7, 13}, 6, 0, 0,
     kTriggerSourceSoftware, false},
    {FeatureId::PixelFormat, "PixelFormat", Kind::Enumeration, {CAM_PIXEL_MONO8, CAM_PIXEL_RGB8}, 2, 0, 0,
     CAM_PIXEL_MONO8, false},
    {FeatureId::ExposureMode, "ExposureMode", Kind::Enumeration, {0}, 1, 0, 0, 0, false},
    {FeatureId::ExposureAuto, "ExposureAuto", Kind::Enumeration, {0, 1, 2}, 3, 0, 0, kAutoOff, false},
    {FeatureId::GainAuto, "GainAuto", Kind::Enumeration, {0, 1, 2}, 3, 0, 0, kAutoOff, false},
    {FeatureId::ExposureTime, "ExposureTime", Kind::Float, {}, 0, 15, 10000000, 10000, false},
    {FeatureId::Gain, "Gain", Kind::Float, {}, 0, 0, 24, 0, false},
    {FeatureId::TriggerDelay, "TriggerDelay", Kind::Float, {}, 0, 0, 16000000, 0, false},
    {FeatureId::GevSCPSPacketSize, "GevSCPSPacketSize", Kind::Integer, {}, 0, 576, 9000, 1500, true},
    {FeatureId::TriggerSoftware, "TriggerSoftware", Kind::Command, {}, 0, 0, 0, 0, false},
}};

const FeatureInfo& featureInfo(int index) { return kTable[static_cast<std::size_t>(index)]; }

}  // namespace

Features::Features(std::uint32_t transport) : transportType(transport) {
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        values[i].integer = static_cast<std::int64_t>(kTable[i].initial);
        values[i].real = static_cast<float>(kTable[i].initial);
    }
}

int Features::find(const char* name) const {
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        if (std::strcmp(kTable[i].name, name) != 0) continue;
        if (kTable[i].gigeOnly && transportType != CAM_TRANSPORT_GIGE) return -1;
        return static_cast<int>(i);
    }
    return -1;
}

bool Features::writable(FeatureId id, bool grabbing) const {
    switch (id) {
    case FeatureId::PixelFormat:
    case FeatureId::GevSCPSPacketSize:
        return !grabbing;
    case FeatureId::ExposureTime:
        return held(FeatureId::ExposureAuto) == kAutoOff;
    case FeatureId::Gain:
        return held(FeatureId::GainAuto) == kAutoOff;
    default:
        return true;
    }
}

int Features::setEnum(const char* name, std::uint32_t value, bool grabbing) {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = featureInfo(index);
    if (feature.kind != Kind::Enumeration) return CAM_E_FEATURE_TYPE;
    if (!writable(feature.id, grabbing)) return CAM_E_NOT_WRITABLE;
    for (std::size_t i = 0; i < feature.entryCount; ++i) {
        if (feature.entries[i] == value) {
            values[static_cast<std::size_t>(index)].integer = value;
            return CAM_OK;
        }
    }
    return CAM_E_VALUE_NOT_ALLOWED;
}

int Features::getEnum(const char* name, std::uint32_t& value) const {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    if (featureInfo(index).kind != Kind::Enumeration) return CAM_E_FEATURE_TYPE;
    value = static_cast<std::uint32_t>(values[static_cast<std::size_t>(index)].integer);
    return CAM_OK;
}

int Features::setFloat(const char* name, float value, bool grabbing) {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = featureInfo(index);
    if (feature.kind != Kind::Float) return CAM_E_FEATURE_TYPE;
    if (!writable(feature.id, grabbing)) return CAM_E_NOT_WRITABLE;
    // Written so that NaN, which compares false with everything, is refused.
    if (!(value >= feature.minimum && value <= feature.maximum)) return CAM_E_VALUE_NOT_ALLOWED;
    values[static_cast<std::size_t>(index)].real = value;
    return CAM_OK;
}

int Features::getFloat(const char* name, floatValue& value) const {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = featureInfo(index);
    if (feature.kind != Kind::Float) return CAM_E_FEATURE_TYPE;
    value = floatValue{};
    value.current = values[static_cast<std::size_t>(index)].real;
    value.minimum = static_cast<float>(feature.minimum);
    value.maximum = static_cast<float>(feature.maximum);
    return CAM_OK;
}

int Features::setInt(const char* name, std::int64_t value, bool grabbing) {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = featureInfo(index);
    if (feature.kind != Kind::Integer) return CAM_E_FEATURE_TYPE;
    if (!writable(feature.id, grabbing)) return CAM_E_NOT_WRITABLE;
    if (value < static_cast<std::int64_t>(feature.minimum) || value > static_cast<std::int64_t>(feature.maximum)) {
        return CAM_E_VALUE_NOT_ALLOWED;
    }
    values[static_cast<std::size_t>(index)].integer = value;
    return CAM_OK;
}

int Features::getInt(const char* name, std::int64_t& value) const {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    if (featureInfo(index).kind != Kind::Integer) return CAM_E_FEATURE_TYPE;
    value = values[static_cast<std::size_t>(index)].integer;
    return CAM_OK;
}

int Features::command(const char* name, FeatureId& which) const {
    int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    if (featureInfo(index).kind != Kind::Command) return CAM_E_FEATURE_TYPE;
    which = featureInfo(index).id;
    return CAM_OK;
}

bool Features::numericValue(const std::string& name, double& value) const {
    int index = find(name.c_str());
    if (index < 0 || name.size() != std::strlen(featureInfo(index).name)) return false;  // no embedded NUL tricks
    const auto& stored = values[static_cast<std::size_t>(index)];
    switch (featureInfo(index).kind) {
    case Kind::Enumeration:
    case Kind::Integer:
        value = static_cast<double>(stored.integer);
        return true;
    case Kind::Float:
        value = stored.real;
        return true;
    case Kind::Command:
        return false;  // a command holds no value
    }
    return false;
}

}  // namespace camsdk::sim
