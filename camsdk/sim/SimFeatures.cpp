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
// | TriggerSelector    | enumeration | the camera's triggers (Selectors), if any     | first    |                    |
// | GainSelector       | enumeration | the camera's gains (Selectors), if any        | first    |                    |
// | ChunkModeActive    | integer     | 0 or 1 (the camera has no boolean kind)       | 0        |                    |
// | ChunkSelector      | enumeration | kChunkNames, numbered 0, 1, ...               | Timestamp|                    |
// | ChunkEnable        | integer     | 0 or 1, per ChunkSelector entry               | 0        |                    |
// | GevTimestampTick-  | integer     | kGigETickFrequency, read-only, GigE only      |          |                    |
// |   Frequency        |             |                                               |          |                    |
// | TimestampLatch     | command     | latches the device clock                      |          |                    |
// | TimestampLatchValue| integer     | the latched ticks, read-only                  | 0        |                    |
//
// Under TriggerSelector: TriggerMode, TriggerSource, TriggerDelay and
// TriggerSoftware, held per trigger. Under GainSelector: Gain and GainAuto.
// Under ChunkSelector: ChunkEnable.
// Selector entries are numbered 0, 1, ... in the order given.
//
// TriggerSource defaults to Software so that TriggerMode On alone gives a camera
// that TriggerSoftware drives. "Once" is held as written: the simulator does not
// fall back to Off by itself, so a host reads back what it wrote. TriggerDelay
// and ExposureTime are held, not simulated: frames are not delayed by them.
// (PixelFormat and GevSCPSPacketSize are locked while grabbing by the front.)

#include "SimFeatures.h"

#include <cstdint>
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

std::vector<EnumEntry> chunkEntries() {
    std::vector<EnumEntry> entries;
    for (const char* name : kChunkNames) entries.push_back({name, static_cast<std::int64_t>(entries.size())});
    return entries;
}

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
        {FeatureId::TriggerSelector, "TriggerSelector", FeatureKind::Enumeration, {}, 0, 0, 0, false},
        {FeatureId::GainSelector, "GainSelector", FeatureKind::Enumeration, {}, 0, 0, 0, false},
        {FeatureId::ChunkModeActive, "ChunkModeActive", FeatureKind::Integer, {}, 0, 1, 0, false},
        {FeatureId::ChunkSelector, "ChunkSelector", FeatureKind::Enumeration, chunkEntries(), 0, 0, 0, false},
        {FeatureId::ChunkEnable, "ChunkEnable", FeatureKind::Integer, {}, 0, 1, 0, false},
        {FeatureId::GevTimestampTickFrequency,
         "GevTimestampTickFrequency",
         FeatureKind::Integer,
         {},
         kGigETickFrequency,
         kGigETickFrequency,
         kGigETickFrequency,
         true},
        {FeatureId::TimestampLatch, "TimestampLatch", FeatureKind::Command, {}, 0, 0, 0, false},
        {FeatureId::TimestampLatchValue, "TimestampLatchValue", FeatureKind::Integer, {}, 0, 9.0e18, 0, false},
    };
    return instance;
}

const FeatureDefinition& definitionAt(int index) { return table()[static_cast<std::size_t>(index)]; }

const std::string& frameStartName() {
    static const auto& name = *new std::string("FrameStart");
    return name;
}

std::vector<EnumEntry> numberedEntries(const std::vector<std::string>& names) {
    std::vector<EnumEntry> entries;
    for (const auto& name : names) entries.push_back({name, static_cast<std::int64_t>(entries.size())});
    return entries;
}

}  // namespace

Features::Features(std::uint32_t transport, const std::vector<std::uint32_t>& pixelFormats) : transportType(transport) {
    for (std::uint32_t code : pixelFormats) {
        const char* name = camPixelFormatName(code);
        pixelFormatEntries.push_back({name != nullptr ? name : std::to_string(code), code});
    }
    for (std::size_t i = 0; i < kFeatureCount; ++i) powerOn(static_cast<FeatureId>(i));
    if (!pixelFormats.empty()) slot(FeatureId::PixelFormat).integer = pixelFormats.front();
}

void Features::powerOn(FeatureId id) {
    const auto index = static_cast<std::size_t>(id);
    const FeatureId selector = selectorOf(id);
    std::size_t copies = 1;
    if (selector == FeatureId::TriggerSelector) copies = triggerEntries.size();
    if (selector == FeatureId::GainSelector) copies = gainEntries.size();
    if (selector == FeatureId::ChunkSelector) copies = kChunkCount;
    Value initial;
    initial.integer = static_cast<std::int64_t>(table()[index].initial);
    initial.real = static_cast<float>(table()[index].initial);
    values[index].assign(copies, initial);
}

void Features::setSelectors(const Selectors& chosen) {
    selectors = chosen;
    triggerEntries = numberedEntries(selectors.triggers);
    gainEntries = numberedEntries(selectors.gains);
    for (FeatureId id :
         {FeatureId::TriggerSelector, FeatureId::GainSelector, FeatureId::TriggerMode, FeatureId::TriggerSource,
          FeatureId::TriggerDelay, FeatureId::TriggerSoftware, FeatureId::Gain, FeatureId::GainAuto}) {
        powerOn(id);
    }
}

FeatureId Features::selectorOf(FeatureId id) const {
    switch (id) {
        case FeatureId::TriggerMode:
        case FeatureId::TriggerSource:
        case FeatureId::TriggerDelay:
        case FeatureId::TriggerSoftware: return triggerEntries.empty() ? FeatureId::Count : FeatureId::TriggerSelector;
        case FeatureId::Gain:
        case FeatureId::GainAuto: return gainEntries.empty() ? FeatureId::Count : FeatureId::GainSelector;
        case FeatureId::ChunkEnable: return FeatureId::ChunkSelector;
        default: return FeatureId::Count;
    }
}

const Features::Value& Features::slot(FeatureId id) const {
    const auto& copies = values[static_cast<std::size_t>(id)];
    const FeatureId selector = selectorOf(id);
    if (selector == FeatureId::Count) return copies.front();
    const auto entry = static_cast<std::size_t>(values[static_cast<std::size_t>(selector)].front().integer);
    return copies[entry < copies.size() ? entry : 0];
}

Features::Value& Features::slot(FeatureId id) {
    return const_cast<Value&>(static_cast<const Features&>(*this).slot(id));
}

std::int64_t Features::heldFor(FeatureId id, std::size_t entry) const {
    const auto& copies = values[static_cast<std::size_t>(id)];
    return copies[entry < copies.size() ? entry : 0].integer;
}

std::size_t Features::triggerCount() const { return triggerEntries.empty() ? 1 : triggerEntries.size(); }

const std::string& Features::triggerName(std::size_t trigger) const {
    return triggerEntries.empty() ? frameStartName() : triggerEntries[trigger].name;
}

std::int64_t Features::triggerValue(FeatureId id, std::size_t trigger) const { return heldFor(id, trigger); }

std::size_t Features::selectedTrigger() const {
    return triggerEntries.empty() ? 0 : static_cast<std::size_t>(held(FeatureId::TriggerSelector));
}

int Features::find(const char* name) const {
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        if (std::strcmp(table()[i].name, name) != 0) continue;
        if (table()[i].gigeOnly && transportType != CAM_TRANSPORT_GIGE) return -1;
        const auto id = table()[i].id;
        if (id == FeatureId::TriggerSelector && triggerEntries.empty()) return -1;
        if (id == FeatureId::GainSelector && gainEntries.empty()) return -1;
        return static_cast<int>(i);
    }
    return -1;
}

int Features::findKind(const char* name, FeatureKind kind) const {
    const int index = find(name);
    return index >= 0 && definitionAt(index).kind == kind ? index : -1;
}

const std::vector<EnumEntry>& Features::entriesOf(int index) const {
    switch (definitionAt(index).id) {
        case FeatureId::PixelFormat: return pixelFormatEntries;
        case FeatureId::TriggerSelector: return triggerEntries;
        case FeatureId::GainSelector: return gainEntries;
        default: return definitionAt(index).entries;
    }
}

bool Features::writable(FeatureId id) const {
    switch (id) {
        case FeatureId::ExposureTime: return held(FeatureId::ExposureAuto) == kAutoOff;
        case FeatureId::Gain: return held(FeatureId::GainAuto) == kAutoOff;
        case FeatureId::TriggerSelector: return !selectors.triggerSelectorReadOnly;
        case FeatureId::GevTimestampTickFrequency:
        case FeatureId::TimestampLatchValue: return false;
        case FeatureId::TriggerSoftware:
            return !selectors.softwareTriggerNeedsSoftwareSource ||
                   (held(FeatureId::TriggerMode) == kTriggerModeOn &&
                    held(FeatureId::TriggerSource) == kTriggerSourceSoftware);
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
    const std::int64_t value = slot(definitionAt(index).id).integer;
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
            slot(definitionAt(index).id).integer = entry.value;
            written = definitionAt(index).id;
            return CAM_OK;
        }
    }
    return CAM_E_VALUE_NOT_ALLOWED;
}

int Features::readFloat(const char* name, double& value) const {
    const int index = findKind(name, FeatureKind::Float);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = slot(definitionAt(index).id).real;
    return CAM_OK;
}

int Features::writeFloat(const char* name, double value) {
    const int index = findKind(name, FeatureKind::Float);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    slot(definitionAt(index).id).real = static_cast<float>(value);
    return CAM_OK;
}

int Features::readInt(const char* name, std::int64_t& value) const {
    const int index = findKind(name, FeatureKind::Integer);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = slot(definitionAt(index).id).integer;
    return CAM_OK;
}

int Features::writeInt(const char* name, std::int64_t value) {
    const int index = findKind(name, FeatureKind::Integer);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    slot(definitionAt(index).id).integer = value;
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
    const auto& stored = slot(definitionAt(index).id);
    switch (definitionAt(index).kind) {
        case FeatureKind::Enumeration:
        case FeatureKind::Integer: value = static_cast<double>(stored.integer); return true;
        case FeatureKind::Float: value = stored.real; return true;
        case FeatureKind::Command: return false;  // a command holds no value
    }
    return false;
}

}  // namespace camsdk::sim
