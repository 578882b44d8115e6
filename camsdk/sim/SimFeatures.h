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
    TriggerSelector,
    GainSelector,
    ChunkModeActive,
    ChunkSelector,
    ChunkEnable,
    GevTimestampTickFrequency,
    TimestampLatch,
    TimestampLatchValue,
    Width,
    Height,
    OffsetX,
    OffsetY,
    WidthMax,
    HeightMax,
    ReverseX,
    DeviceVendorName,
    DeviceModelName,
    DeviceSerialNumber,
    DeviceUserID,
    Count,
};

// Who the camera is and its sensor, for the features that tell them.
struct Identity {
    std::string vendor;
    std::string model;
    std::string serial;
    std::uint16_t sensorWidth = 0;
    std::uint16_t sensorHeight = 0;
};

// Selectors as real cameras have them, for tests of the front's conventions
// (set through the test-control library; a camera has none by default). A
// feature under a selector is held once per entry of it.
struct Selectors {
    // TriggerSelector's entries, the first selected at power-on; each has its
    // own TriggerMode, TriggerSource, TriggerDelay and TriggerSoftware. Empty:
    // one trigger, called FrameStart, and no TriggerSelector.
    std::vector<std::string> triggers;
    bool triggerSelectorReadOnly = false;
    // GainSelector's entries, the first selected at power-on; each has its
    // own Gain and GainAuto. Empty: no GainSelector.
    std::vector<std::string> gains;
    // TriggerSoftware takes a write only while the selected trigger is On
    // with source Software.
    bool softwareTriggerNeedsSoftwareSource = false;
};

// The trigger that, when on, holds the whole acquisition until it fires once.
constexpr const char* kAcquisitionStartTrigger = "AcquisitionStart";

// The chunks a simulated camera can append, ChunkSelector's entries in
// order (entry value = index).
constexpr const char* kChunkNames[] = {"Timestamp", "FrameID", "ExposureTime", "Gain", "LineStatusAll"};
constexpr std::size_t kChunkCount = sizeof kChunkNames / sizeof kChunkNames[0];

// The device clock of a simulated GigE camera ticks at 125 MHz (8 ns), so
// that a host that takes ticks for nanoseconds is visibly wrong; a USB3
// camera's ticks are nanoseconds.
constexpr std::int64_t kGigETickFrequency = 125000000;

class Features {
public:
    // `pixelFormats`: the PixelFormat entries the camera offers, the first one
    // held at power-on. The region of interest starts as the whole sensor.
    Features(std::uint32_t transportType, const std::vector<std::uint32_t>& pixelFormats, const Identity& identity);

    int describe(const char* name, FeatureInfo& info) const;
    int readEnum(const char* name, EnumEntry& current) const;
    int writeEnum(const char* name, const EnumEntry& entry, FeatureId& written);
    int readFloat(const char* name, double& value) const;
    int writeFloat(const char* name, double value);
    int readInt(const char* name, std::int64_t& value) const;
    int writeInt(const char* name, std::int64_t value);
    // CAM_OK with the command's id when `name` is a command; the camera acts on it.
    int command(const char* name, FeatureId& which) const;
    int readBool(const char* name, bool& value) const;
    int writeBool(const char* name, bool value);
    int readString(const char* name, std::string& value) const;
    int writeString(const char* name, const std::string& value);

    // The feature tree: categories, then what each lists.
    void listNodes(std::vector<NodeInfo>& out) const;
    int describeNode(const char* name, NodeInfo& info) const;

    // The held value of a non-command feature, as a number (camtest::simFeatureValue).
    bool numericValue(const std::string& name, double& value) const;

    // The held value of an enumeration or integer, for the camera's own logic:
    // under the selected entry of its selector.
    std::int64_t held(FeatureId id) const { return slot(id).integer; }
    double heldReal(FeatureId id) const { return slot(id).real; }
    // The held value of `id` under entry `entry` of its selector.
    std::int64_t heldFor(FeatureId id, std::size_t entry) const;
    // What the camera itself writes: a latched timestamp.
    void store(FeatureId id, std::int64_t value) { slot(id).integer = value; }

    // Replaces the selectors; the features under them are back at power-on.
    void setSelectors(const Selectors& selectors);

    // The triggers: TriggerSelector's entries, or the one trigger.
    std::size_t triggerCount() const;
    const std::string& triggerName(std::size_t trigger) const;
    std::int64_t triggerValue(FeatureId id, std::size_t trigger) const;
    std::size_t selectedTrigger() const;

private:
    struct Value {
        std::int64_t integer = 0;  // enumerations, integers and booleans
        double real = 0;           // floats
        std::string text;          // strings
    };

    // The feature's index in the table, or -1 when this camera has none of that
    // name (or of that kind, when `kind` is given).
    int find(const char* name) const;
    int findKind(const char* name, FeatureKind kind) const;
    int findType(const char* name, NodeType type) const;
    bool writable(FeatureId id) const;
    // The range of an integer now: the region of interest's sides and offsets
    // bound each other within the sensor.
    void integerRange(FeatureId id, double& minimum, double& maximum) const;
    NodeInfo nodeAt(int index) const;
    const std::vector<EnumEntry>& entriesOf(int index) const;
    // The selector of `id`, or Count for a feature under none (or a selector
    // the camera does not have).
    FeatureId selectorOf(FeatureId id) const;
    const Value& slot(FeatureId id) const;
    Value& slot(FeatureId id);
    void powerOn(FeatureId id);

    std::uint32_t transportType;
    Identity identity;
    std::vector<EnumEntry> pixelFormatEntries;
    Selectors selectors;
    std::vector<EnumEntry> triggerEntries;
    std::vector<EnumEntry> gainEntries;
    // Per feature, one value per entry of its selector (one when it has none).
    std::array<std::vector<Value>, static_cast<std::size_t>(FeatureId::Count)> values;
};

}  // namespace camsdk::sim
