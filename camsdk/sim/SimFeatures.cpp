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
// | Width, Height      | integer     | 16 (or the side) to the sensor less the offset| sensor   | grabbing (front)   |
// | OffsetX, OffsetY   | integer     | 0 to the sensor less the side                 | 0        |                    |
// | WidthMax, HeightMax| integer, RO | the sensor's sides                            |          |                    |
// | ReverseX           | boolean     |                                               | false    |                    |
// | DeviceVendorName,  | string, RO  | as discovery lists the camera                 |          |                    |
// |  DeviceModelName, DeviceSerialNumber                                              |          |                    |
// | DeviceUserID       | string      | up to 64 bytes                                | empty    |                    |
//
// Categories: Root lists DeviceControl, ImageFormatControl, AcquisitionControl,
// AnalogControl, TransportLayerControl and ChunkDataControl, which list the
// features.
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
    NodeType type;
    const char* category;
    std::vector<EnumEntry> entries;  // enumerations other than PixelFormat and the selectors
    double minimum;                  // floats (integers: Features::integerRange)
    double maximum;
    double initial;
    bool gigeOnly;
    bool readOnly;
    NodeVisibility visibility;
    const char* unit;
    const char* tooltip;
};

constexpr std::size_t kFeatureCount = static_cast<std::size_t>(FeatureId::Count);
constexpr std::size_t kMaxUserIdBytes = 64;
constexpr std::int64_t kMinSide = 16;

const std::vector<EnumEntry> kAutoEntries = {
    {"Off", CAM_AUTO_OFF}, {"Once", CAM_AUTO_ONCE}, {"Continuous", CAM_AUTO_CONTINUOUS}};

constexpr const char* kDevice = "DeviceControl";
constexpr const char* kImage = "ImageFormatControl";
constexpr const char* kAcquisition = "AcquisitionControl";
constexpr const char* kAnalog = "AnalogControl";
constexpr const char* kTransport = "TransportLayerControl";
constexpr const char* kChunk = "ChunkDataControl";
// Root first, then the categories it lists.
constexpr const char* kCategories[] = {"Root", kDevice, kImage, kAcquisition, kAnalog, kTransport, kChunk};

constexpr NodeVisibility kBeginner = NodeVisibility::Beginner;
constexpr NodeVisibility kExpert = NodeVisibility::Expert;
constexpr NodeVisibility kGuru = NodeVisibility::Guru;

// Rows of the table: what every feature has, then what its kind adds.
FeatureDefinition feature(FeatureId id, const char* name, NodeType type, const char* category,
                          NodeVisibility visibility, const char* tooltip) {
    return FeatureDefinition{id, name, type, category, {}, 0, 0, 0, false, false, visibility, "", tooltip};
}

FeatureDefinition enumeration(FeatureId id, const char* name, const char* category, std::vector<EnumEntry> entries,
                              std::int64_t initial, NodeVisibility visibility, const char* tooltip) {
    FeatureDefinition row = feature(id, name, NodeType::Enumeration, category, visibility, tooltip);
    row.entries = std::move(entries);
    row.initial = static_cast<double>(initial);
    return row;
}

FeatureDefinition number(FeatureId id, const char* name, NodeType type, const char* category, double minimum,
                         double maximum, double initial, const char* unit, NodeVisibility visibility,
                         const char* tooltip) {
    FeatureDefinition row = feature(id, name, type, category, visibility, tooltip);
    row.minimum = minimum;
    row.maximum = maximum;
    row.initial = initial;
    row.unit = unit;
    return row;
}

FeatureDefinition readOnly(FeatureDefinition row) {
    row.readOnly = true;
    return row;
}

FeatureDefinition gigeOnly(FeatureDefinition row) {
    row.gigeOnly = true;
    return row;
}

FeatureDefinition withUnit(FeatureDefinition row, const char* unit) {
    row.unit = unit;
    return row;
}

std::vector<EnumEntry> chunkEntries() {
    std::vector<EnumEntry> entries;
    for (const char* name : kChunkNames) entries.push_back({name, static_cast<std::int64_t>(entries.size())});
    return entries;
}

// In FeatureId order. Never destroyed: cameras may outlive static destruction.
const std::vector<FeatureDefinition>& table() {
    using F = FeatureId;
    using T = NodeType;
    static const auto& instance = *new std::vector<FeatureDefinition>{
        enumeration(F::TriggerMode, "TriggerMode", kAcquisition,
                    {{"Off", CAM_TRIGGER_MODE_OFF}, {"On", CAM_TRIGGER_MODE_ON}}, CAM_TRIGGER_MODE_OFF, kBeginner,
                    "Whether frames wait for a trigger of TriggerSource."),
        enumeration(F::TriggerSource, "TriggerSource", kAcquisition,
                    {{"Line0", CAM_TRIGGER_SOURCE_LINE0},
                     {"Line1", CAM_TRIGGER_SOURCE_LINE1},
                     {"Line2", CAM_TRIGGER_SOURCE_LINE2},
                     {"Line3", CAM_TRIGGER_SOURCE_LINE3},
                     {"Software", CAM_TRIGGER_SOURCE_SOFTWARE},
                     {"Source13", CAM_TRIGGER_SOURCE_13}},
                    CAM_TRIGGER_SOURCE_SOFTWARE, kBeginner, "What fires the trigger."),
        enumeration(F::PixelFormat, "PixelFormat", kImage, {}, 0, kBeginner, "The format of the frames' pixels."),
        enumeration(F::ExposureMode, "ExposureMode", kAcquisition, {{"Timed", CAM_EXPOSURE_MODE_TIMED}},
                    CAM_EXPOSURE_MODE_TIMED, kExpert, "How the exposure is timed."),
        enumeration(F::ExposureAuto, "ExposureAuto", kAcquisition, kAutoEntries, CAM_AUTO_OFF, kBeginner,
                    "Automatic exposure; ExposureTime takes writes only while Off."),
        enumeration(F::GainAuto, "GainAuto", kAnalog, kAutoEntries, CAM_AUTO_OFF, kBeginner,
                    "Automatic gain; Gain takes writes only while Off."),
        number(F::ExposureTime, "ExposureTime", T::Float, kAcquisition, 15, 10000000, 10000, "us", kBeginner,
               "The exposure time."),
        number(F::Gain, "Gain", T::Float, kAnalog, 0, 24, 0, "dB", kBeginner, "The gain."),
        number(F::TriggerDelay, "TriggerDelay", T::Float, kAcquisition, 0, 16000000, 0, "us", kExpert,
               "Delay from the trigger to the exposure."),
        gigeOnly(number(F::GevSCPSPacketSize, "GevSCPSPacketSize", T::Integer, kTransport, 576, 9000, 1500, "B",
                        kExpert, "Size of the stream's packets.")),
        feature(F::TriggerSoftware, "TriggerSoftware", T::Command, kAcquisition, kBeginner,
                "Fires the software trigger."),
        enumeration(F::TriggerSelector, "TriggerSelector", kAcquisition, {}, 0, kExpert,
                    "The trigger that the trigger features address."),
        enumeration(F::GainSelector, "GainSelector", kAnalog, {}, 0, kExpert,
                    "The gain that Gain and GainAuto address."),
        number(F::ChunkModeActive, "ChunkModeActive", T::Integer, kChunk, 0, 1, 0, "", kExpert,
               "Whether frames carry chunk data (0 or 1)."),
        enumeration(F::ChunkSelector, "ChunkSelector", kChunk, chunkEntries(), 0, kExpert,
                    "The chunk that ChunkEnable addresses."),
        number(F::ChunkEnable, "ChunkEnable", T::Integer, kChunk, 0, 1, 0, "", kExpert,
               "Whether the selected chunk is sent (0 or 1)."),
        gigeOnly(readOnly(number(F::GevTimestampTickFrequency, "GevTimestampTickFrequency", T::Integer, kTransport,
                                 kGigETickFrequency, kGigETickFrequency, kGigETickFrequency, "Hz", kExpert,
                                 "Ticks per second of the device clock."))),
        feature(F::TimestampLatch, "TimestampLatch", T::Command, kDevice, kExpert,
                "Latches the device clock into TimestampLatchValue."),
        readOnly(number(F::TimestampLatchValue, "TimestampLatchValue", T::Integer, kDevice, 0, 9.0e18, 0, "", kExpert,
                        "The device clock as last latched, in ticks.")),
        // The region of interest's ranges: Features::integerRange.
        withUnit(feature(F::Width, "Width", T::Integer, kImage, kBeginner, "Width of the region of interest."), "px"),
        withUnit(feature(F::Height, "Height", T::Integer, kImage, kBeginner, "Height of the region of interest."),
                 "px"),
        withUnit(feature(F::OffsetX, "OffsetX", T::Integer, kImage, kBeginner, "Left edge of the region of interest."),
                 "px"),
        withUnit(feature(F::OffsetY, "OffsetY", T::Integer, kImage, kBeginner, "Top edge of the region of interest."),
                 "px"),
        readOnly(withUnit(feature(F::WidthMax, "WidthMax", T::Integer, kImage, kExpert, "The sensor's width."), "px")),
        readOnly(
            withUnit(feature(F::HeightMax, "HeightMax", T::Integer, kImage, kExpert, "The sensor's height."), "px")),
        feature(F::ReverseX, "ReverseX", T::Boolean, kImage, kGuru,
                "Mirrors the frames left to right (held, not simulated)."),
        readOnly(
            feature(F::DeviceVendorName, "DeviceVendorName", T::String, kDevice, kBeginner, "Who made the camera.")),
        readOnly(feature(F::DeviceModelName, "DeviceModelName", T::String, kDevice, kBeginner, "The camera's model.")),
        readOnly(feature(F::DeviceSerialNumber, "DeviceSerialNumber", T::String, kDevice, kExpert,
                         "The camera's serial number.")),
        feature(F::DeviceUserID, "DeviceUserID", T::String, kDevice, kBeginner, "A name the user gives the camera."),
    };
    return instance;
}

bool kindOf(NodeType type, FeatureKind& kind) {
    switch (type) {
        case NodeType::Enumeration: kind = FeatureKind::Enumeration; return true;
        case NodeType::Float: kind = FeatureKind::Float; return true;
        case NodeType::Integer: kind = FeatureKind::Integer; return true;
        case NodeType::Command: kind = FeatureKind::Command; return true;
        default: return false;
    }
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

NodeInfo categoryNode(const char* category) {
    NodeInfo node;
    node.name = category;
    node.displayName = category;
    node.category = std::strcmp(category, kCategories[0]) == 0 ? "" : kCategories[0];
    node.type = NodeType::Category;
    node.access = NodeAccess::ReadOnly;
    return node;
}

}  // namespace

Features::Features(std::uint32_t transport, const std::vector<std::uint32_t>& pixelFormats, const Identity& camera)
    : transportType(transport), identity(camera) {
    for (std::uint32_t code : pixelFormats) {
        const char* name = camPixelFormatName(code);
        pixelFormatEntries.push_back({name != nullptr ? name : std::to_string(code), code});
    }
    for (std::size_t i = 0; i < kFeatureCount; ++i) powerOn(static_cast<FeatureId>(i));
    if (!pixelFormats.empty()) slot(FeatureId::PixelFormat).integer = pixelFormats.front();
    slot(FeatureId::Width).integer = identity.sensorWidth;
    slot(FeatureId::Height).integer = identity.sensorHeight;
    slot(FeatureId::WidthMax).integer = identity.sensorWidth;
    slot(FeatureId::HeightMax).integer = identity.sensorHeight;
    slot(FeatureId::DeviceVendorName).text = identity.vendor;
    slot(FeatureId::DeviceModelName).text = identity.model;
    slot(FeatureId::DeviceSerialNumber).text = identity.serial;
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
    initial.real = table()[index].initial;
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
    FeatureKind found = FeatureKind::Integer;
    return index >= 0 && kindOf(definitionAt(index).type, found) && found == kind ? index : -1;
}

int Features::findType(const char* name, NodeType type) const {
    const int index = find(name);
    return index >= 0 && definitionAt(index).type == type ? index : -1;
}

void Features::integerRange(FeatureId id, double& minimum, double& maximum) const {
    const auto side = [](std::int64_t sensor) { return sensor < kMinSide ? sensor : kMinSide; };
    const std::int64_t width = identity.sensorWidth;
    const std::int64_t height = identity.sensorHeight;
    switch (id) {
        case FeatureId::Width:
            minimum = static_cast<double>(side(width));
            maximum = static_cast<double>(width - held(FeatureId::OffsetX));
            return;
        case FeatureId::Height:
            minimum = static_cast<double>(side(height));
            maximum = static_cast<double>(height - held(FeatureId::OffsetY));
            return;
        case FeatureId::OffsetX:
            minimum = 0;
            maximum = static_cast<double>(width - held(FeatureId::Width));
            return;
        case FeatureId::OffsetY:
            minimum = 0;
            maximum = static_cast<double>(height - held(FeatureId::Height));
            return;
        case FeatureId::WidthMax: minimum = maximum = static_cast<double>(width); return;
        case FeatureId::HeightMax: minimum = maximum = static_cast<double>(height); return;
        default:
            minimum = table()[static_cast<std::size_t>(id)].minimum;
            maximum = table()[static_cast<std::size_t>(id)].maximum;
            return;
    }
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
    if (table()[static_cast<std::size_t>(id)].readOnly) return false;
    switch (id) {
        case FeatureId::ExposureTime: return held(FeatureId::ExposureAuto) == CAM_AUTO_OFF;
        case FeatureId::Gain: return held(FeatureId::GainAuto) == CAM_AUTO_OFF;
        case FeatureId::TriggerSelector: return !selectors.triggerSelectorReadOnly;
        case FeatureId::GevTimestampTickFrequency:
        case FeatureId::TimestampLatchValue: return false;
        case FeatureId::TriggerSoftware:
            return !selectors.softwareTriggerNeedsSoftwareSource ||
                   (held(FeatureId::TriggerMode) == CAM_TRIGGER_MODE_ON &&
                    held(FeatureId::TriggerSource) == CAM_TRIGGER_SOURCE_SOFTWARE);
        default: return true;
    }
}

int Features::describe(const char* name, FeatureInfo& info) const {
    const int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    const auto& feature = definitionAt(index);
    FeatureKind kind = FeatureKind::Integer;
    if (!kindOf(feature.type, kind)) return CAM_E_FEATURE_TYPE;  // booleans and strings: describeNode
    info = FeatureInfo{};
    info.kind = kind;
    info.writable = writable(feature.id);
    if (kind == FeatureKind::Enumeration) info.entries = entriesOf(index);
    if (kind == FeatureKind::Integer) {
        integerRange(feature.id, info.minimum, info.maximum);
    } else {
        info.minimum = feature.minimum;
        info.maximum = feature.maximum;
    }
    info.increment = kind == FeatureKind::Integer ? 1 : 0;
    return CAM_OK;
}

NodeInfo Features::nodeAt(int index) const {
    const auto& feature = definitionAt(index);
    NodeInfo node;
    node.name = feature.name;
    node.displayName = feature.name;
    node.category = feature.category;
    node.tooltip = feature.tooltip;
    node.unit = feature.unit;
    node.type = feature.type;
    node.visibility = feature.visibility;
    if (feature.type == NodeType::Command) {
        node.access = writable(feature.id) ? NodeAccess::WriteOnly : NodeAccess::None;
    } else {
        node.access = writable(feature.id) ? NodeAccess::ReadWrite : NodeAccess::ReadOnly;
    }
    return node;
}

void Features::listNodes(std::vector<NodeInfo>& out) const {
    out.clear();
    for (const char* category : kCategories) {
        out.push_back(categoryNode(category));
        for (std::size_t i = 0; i < kFeatureCount; ++i) {
            const int index = find(table()[i].name);
            if (index == static_cast<int>(i) && std::strcmp(table()[i].category, category) == 0) {
                out.push_back(nodeAt(index));
            }
        }
    }
}

int Features::describeNode(const char* name, NodeInfo& info) const {
    for (const char* category : kCategories) {
        if (std::strcmp(category, name) != 0) continue;
        info = categoryNode(category);
        return CAM_OK;
    }
    const int index = find(name);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    info = nodeAt(index);
    return CAM_OK;
}

int Features::readBool(const char* name, bool& value) const {
    const int index = findType(name, NodeType::Boolean);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = slot(definitionAt(index).id).integer != 0;
    return CAM_OK;
}

int Features::writeBool(const char* name, bool value) {
    const int index = findType(name, NodeType::Boolean);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    slot(definitionAt(index).id).integer = value ? 1 : 0;
    return CAM_OK;
}

int Features::readString(const char* name, std::string& value) const {
    const int index = findType(name, NodeType::String);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    value = slot(definitionAt(index).id).text;
    return CAM_OK;
}

int Features::writeString(const char* name, const std::string& value) {
    const int index = findType(name, NodeType::String);
    if (index < 0) return CAM_E_UNKNOWN_FEATURE;
    // The register a camera keeps the name in has a size; longer is refused.
    if (value.size() > kMaxUserIdBytes) return CAM_E_VALUE_NOT_ALLOWED;
    slot(definitionAt(index).id).text = value;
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
    slot(definitionAt(index).id).real = value;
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
    switch (definitionAt(index).type) {
        case NodeType::Enumeration:
        case NodeType::Boolean:
        case NodeType::Integer: value = static_cast<double>(stored.integer); return true;
        case NodeType::Float: value = stored.real; return true;
        default: return false;  // commands, strings and categories hold no number
    }
}

}  // namespace camsdk::sim
