// The feature table of a simulated camera (SimFeatures.h).
//
// | Feature            | Kind        | Entries / range                               | Default  | Locked while       |
// |--------------------|-------------|-----------------------------------------------|----------|--------------------|
// | TriggerMode        | enumeration | Off 0, On 1                                   | Off      |                    |
// | TriggerSource      | enumeration | Line0..Line3 0..3, Software 7, Source13 13    | Software |                    |
// | PixelFormat        | enumeration | the camera's formats (PFNC names and codes)   | first    |                    |
// | ExposureMode       | enumeration | Timed 0                                       | Timed    |                    |
// | ExposureAuto       | enumeration | Off 0, Once 1, Continuous 2                   | Off      |                    |
// | GainAuto           | enumeration | Off 0, Once 1, Continuous 2                   | Off      |                    |
// | ExposureTime       | float (µs)  | 15 to 10,000,000                              | 10000    | ExposureAuto != Off|
// | Gain               | float (dB)  | 0 to 24                                       | 0        | GainAuto != Off    |
// | TriggerDelay       | float (µs)  | 0 to 16,000,000                               | 0        |                    |
// | GevSCPSPacketSize  | integer     | 576 to 9000 bytes, GigE cameras only          | 1500     |                    |
// | TriggerSoftware    | command     |                                               |          |                    |
//
// TriggerSource defaults to Software so that TriggerMode On alone gives a camera
// that TriggerSoftware drives. "Once" is held as written: the simulator does not
// fall back to Off by itself, so a host reads back what it wrote. TriggerDelay
// and ExposureTime are held, not simulated: frames are not delayed by them.
// (PixelFormat and GevSCPSPacketSize are locked while grabbing by the front.)

#include "SimFeatures.h"

#include <cstring>

#include "tevracamsdk/PixelFormats.h"

namespace camsdk::sim {
namespace {

struct FeatureDefinition {
    FeatureId id;
    const char* name;
    FeatureKind kind;
    std::vector<EnumEntry> entries;  // enumerations other than PixelFormat
    double minimum;                  // floats and integers
    double maximum;
    double initial;
    bool gigeOnly;
};

constexpr std::size_t kFeatureCount = static_cast<std::size_t>(FeatureId::Count);

const std::vector<EnumEntry> kAutoEntries = {{"Off", kAutoOff}, {"Once", 1}, {"Continuous", 2}};

// In FeatureId order. Never destroyed: cameras may outlive static destruction.
const std::vector<FeatureDefinition>& table() {
    static const auto& instance = *new std::vector<FeatureDefinition>{
        {FeatureId::TriggerMode,
         "TriggerMode",
         FeatureKind::Enumeration,
         {{"Off", kTriggerModeOff}, {"On", kTriggerModeOn}},
         0,
         0,
         kTriggerModeOff,
         false},
        {FeatureId::TriggerSource,
         "TriggerSource",
         FeatureKind::Enumeration,
         {{"Line0", 0},
          {"Line1", 1},
          {"Line2", 2},
          {"Line3", 3},
          {"Software", kTriggerSourceSoftware},
          {"Source13", 13}},
         0,
         0,
         kTriggerSourceSoftware,
         false},
        {FeatureId::PixelFormat, "PixelFormat", FeatureKind::Enumeration, {}, 0, 0, 0, false},
        {FeatureId::ExposureMode, "ExposureMode", FeatureKind::Enumeration, {{"Timed", 0}}, 0, 0, 0, false},
        {FeatureId::ExposureAuto, "ExposureAuto", FeatureKind::Enumeration, kAutoEntries, 0, 0, kAutoOff, false},
        {FeatureId::GainAuto, "GainAuto", FeatureKind::Enumeration, kAutoEntries, 0, 0, kAutoOff, false},
        {FeatureId::ExposureTime, "ExposureTime", FeatureKind::Float, {}, 15, 10000000, 10000, false},
        {FeatureId::Gain, "Gain", FeatureKind::Float, {}, 0, 24, 0, false},
        {FeatureId::TriggerDelay, "TriggerDelay", FeatureKind::Float, {}, 0, 16000000, 0, false},
        {FeatureId::GevSCPSPacketSize, "GevSCPSPacketSize", FeatureKind::Integer, {}, 576, 9000, 1500, true},
        {FeatureId::TriggerSoftware, "TriggerSoftware", FeatureKind::Command, {}, 0, 0, 0, false},
    };
    return instance;
}

const FeatureDefinition& definitionAt(int index) { return table()[static_cast<std::size_t>(index)]; }

}  // namespace

Features::Features(std::uint32_t transport, const std::vector<std::uint32_t>& pixelFormats) : transportType(transport) {
    for (std::uint32_t code : pixelFormats) {
        const char* name = camPixelFormatName(code);
        pixelFormatEntries.push_back({name != nullptr ? name : std::to_string(code), code});
    }
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        values[i].integer = static_cast<std::int64_t>(table()[i].initial);
        values[i].real = static_cast<float>(table()[i].initial);
    }
    if (!pixelFormats.empty()) values[static_cast<std::size_t>(FeatureId::PixelFormat)].integer = pixelFormats.front();
}

int Features::find(const char* name) const {
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        if (std::strcmp(table()[i].name, name) != 0) continue;
        if (table()[i].gigeOnly && transportType != CAM_TRANSPORT_GIGE) return -1;
        return static_cast<int>(i);
    }
    return -1;
}

int Features::findKind(const char* name, FeatureKind kind) const {
    const int index = find(name);
    return index >= 0 && definitionAt(index).kind == kind ? index : -1;
}

const std::vector<EnumEntry>& Features::entriesOf(int index) const {
    return definitionAt(index).id == FeatureId::PixelFormat ? pixelFormatEntries : definitionAt(index).entries;
}

bool Features::writable(FeatureId id) const {
    switch (id) {
        case FeatureId::ExposureTime: return held(FeatureId::ExposureAuto) == kAutoOff;
        case FeatureId::Gain: return held(FeatureId::GainAuto) == kAutoOff;
        default: return true;
    }
}

int Features::describe(const char* name, FeatureInfo& info) const {
    const int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = definitionAt(index);
    info = FeatureInfo{};
    info.kind = feature.kind;
    info.writable = writable(feature.id);
    if (feature.kind == FeatureKind::Enumeration) info.entries = entriesOf(index);
    info.minimum = feature.minimum;
    info.maximum = feature.maximum;
    info.increment = feature.kind == FeatureKind::Integer ? 1 : 0;
    return CAM_OK;
}

int Features::readEnum(const char* name, EnumEntry& current) const {
    const int index = findKind(name, FeatureKind::Enumeration);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const std::int64_t value = values[static_cast<std::size_t>(index)].integer;
    for (const auto& entry : entriesOf(index)) {
        if (entry.value == value) {
            current = entry;
            return CAM_OK;
        }
    }
    return CAM_E_UNKNOWN;  // a held value is always one of the entries
}

int Features::writeEnum(const char* name, const EnumEntry& entry, FeatureId& written) {
    const int index = findKind(name, FeatureKind::Enumeration);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    for (const auto& offered : entriesOf(index)) {
        if (offered.name == entry.name && offered.value == entry.value) {
            values[static_cast<std::size_t>(index)].integer = entry.value;
            written = definitionAt(index).id;
            return CAM_OK;
        }
    }
    return CAM_E_VALUE_NOT_ALLOWED;
}

int Features::readFloat(const char* name, double& value) const {
    const int index = findKind(name, FeatureKind::Float);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = values[static_cast<std::size_t>(index)].real;
    return CAM_OK;
}

int Features::writeFloat(const char* name, double value) {
    const int index = findKind(name, FeatureKind::Float);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    values[static_cast<std::size_t>(index)].real = static_cast<float>(value);
    return CAM_OK;
}

int Features::readInt(const char* name, std::int64_t& value) const {
    const int index = findKind(name, FeatureKind::Integer);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = values[static_cast<std::size_t>(index)].integer;
    return CAM_OK;
}

int Features::writeInt(const char* name, std::int64_t value) {
    const int index = findKind(name, FeatureKind::Integer);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    values[static_cast<std::size_t>(index)].integer = value;
    return CAM_OK;
}

int Features::command(const char* name, FeatureId& which) const {
    const int index = findKind(name, FeatureKind::Command);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    which = definitionAt(index).id;
    return CAM_OK;
}

bool Features::numericValue(const std::string& name, double& value) const {
    int index = find(name.c_str());
    if (index < 0 || name.size() != std::strlen(definitionAt(index).name)) return false;  // no embedded NUL tricks
    const auto& stored = values[static_cast<std::size_t>(index)];
    switch (definitionAt(index).kind) {
        case FeatureKind::Enumeration:
        case FeatureKind::Integer: value = static_cast<double>(stored.integer); return true;
        case FeatureKind::Float: value = stored.real; return true;
        case FeatureKind::Command: return false;  // a command holds no value
    }
    return false;
}

}  // namespace camsdk::sim
