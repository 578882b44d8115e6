#include "NamedFeatures.h"

#include <cmath>

#include "FeatureAccess.h"

namespace camsdk::named {
namespace {

NodeType typeOf(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::Enumeration: return NodeType::Enumeration;
        case FeatureKind::Float: return NodeType::Float;
        case FeatureKind::Integer: return NodeType::Integer;
        case FeatureKind::Command: return NodeType::Command;
    }
    return NodeType::Integer;
}

bool hasRange(NodeType type) {
    return type == NodeType::Integer || type == NodeType::Float || type == NodeType::Enumeration ||
           type == NodeType::Command;
}

// A provider without a feature tree still names its features of the four
// kinds: the node is made from their description.
int nodeOf(Device& device, const char* name, NodeInfo& node) {
    const int status = device.describeNode(name, node);
    if (status != CAM_E_NOT_SUPPORTED) return status;
    FeatureInfo info;
    if (int described = device.describe(name, info)) return described;
    node = NodeInfo{};
    node.name = name;
    node.displayName = name;
    node.type = typeOf(info.kind);
    node.access = info.writable ? NodeAccess::ReadWrite : NodeAccess::ReadOnly;
    return CAM_OK;
}

// The feature, when it is of `type`.
int describeAs(Device& device, const char* name, NodeType type, NodeInfo& node, FeatureInfo& range) {
    if (int status = describe(device, name, node, range)) return status;
    return node.type == type ? CAM_OK : CAM_E_FEATURE_TYPE;
}

bool readable(const NodeInfo& node) {
    return node.access == NodeAccess::ReadOnly || node.access == NodeAccess::ReadWrite;
}

bool writable(const char* name, const NodeInfo& node, const FeatureInfo& range, bool grabbing) {
    if (lockedWhileGrabbing(name, grabbing)) return false;
    if (node.access != NodeAccess::WriteOnly && node.access != NodeAccess::ReadWrite) return false;
    return !hasRange(node.type) || range.writable;
}

// Checks that `name` is a readable feature of `type`.
int readGate(Device& device, const char* name, NodeType type) {
    NodeInfo node;
    FeatureInfo range;
    if (int status = describeAs(device, name, type, node, range)) return status;
    return readable(node) ? CAM_OK : CAM_E_NOT_READABLE;
}

// Checks that `name` is a feature of `type` that takes a write now; `range`
// gets what it takes.
int writeGate(Device& device, const char* name, NodeType type, bool grabbing, FeatureInfo& range) {
    NodeInfo node;
    if (int status = describeAs(device, name, type, node, range)) return status;
    return writable(name, node, range, grabbing) ? CAM_OK : CAM_E_NOT_WRITABLE;
}

}  // namespace

int describe(Device& device, const char* name, NodeInfo& node, FeatureInfo& range) {
    NodeInfo found;
    if (int status = nodeOf(device, name, found)) return status;
    FeatureInfo takes;
    if (hasRange(found.type)) {
        if (int status = device.describe(name, takes)) return status;
    }
    node = std::move(found);
    range = std::move(takes);
    return CAM_OK;
}

int describeNode(Device& device, const char* name, NodeInfo& node) { return nodeOf(device, name, node); }

int list(Device& device, std::vector<NodeInfo>& nodes) { return device.listNodes(nodes); }

int readInt(Device& device, const char* name, std::int64_t& value) {
    if (int status = readGate(device, name, NodeType::Integer)) return status;
    return device.readInt(name, value);
}

int writeInt(Device& device, const char* name, std::int64_t value, bool grabbing) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::Integer, grabbing, range)) return status;
    const auto asDouble = static_cast<double>(value);
    if (asDouble < range.minimum || asDouble > range.maximum) return CAM_E_VALUE_NOT_ALLOWED;
    if (range.increment > 1 && !onIncrement(range, value)) return CAM_E_VALUE_NOT_ALLOWED;
    return device.writeInt(name, value);
}

int readFloat(Device& device, const char* name, double& value) {
    if (int status = readGate(device, name, NodeType::Float)) return status;
    return device.readFloat(name, value);
}

int writeFloat(Device& device, const char* name, double value, bool grabbing) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::Float, grabbing, range)) return status;
    // Written so that NaN, which compares false with everything, is refused.
    if (!std::isfinite(value) || !(value >= range.minimum && value <= range.maximum)) return CAM_E_VALUE_NOT_ALLOWED;
    return device.writeFloat(name, value);
}

int readEnum(Device& device, const char* name, std::string& entry) {
    if (int status = readGate(device, name, NodeType::Enumeration)) return status;
    EnumEntry held;
    if (int status = device.readEnum(name, held)) return status;
    if (held.name.empty()) return CAM_E_ENTRY_UNMAPPED;  // a value without an entry of the description
    entry = held.name;
    return CAM_OK;
}

int writeEnum(Device& device, const char* name, const std::string& entry, bool grabbing) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::Enumeration, grabbing, range)) return status;
    for (const auto& offered : range.entries) {
        if (offered.name == entry) return device.writeEnum(name, offered);
    }
    return CAM_E_VALUE_NOT_ALLOWED;
}

int readBool(Device& device, const char* name, bool& value) {
    if (int status = readGate(device, name, NodeType::Boolean)) return status;
    return device.readBool(name, value);
}

int writeBool(Device& device, const char* name, bool value, bool grabbing) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::Boolean, grabbing, range)) return status;
    return device.writeBool(name, value);
}

int readString(Device& device, const char* name, std::string& value) {
    if (int status = readGate(device, name, NodeType::String)) return status;
    return device.readString(name, value);
}

int writeString(Device& device, const char* name, const std::string& value, bool grabbing) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::String, grabbing, range)) return status;
    return device.writeString(name, value);
}

int execute(Device& device, const char* name) {
    FeatureInfo range;
    if (int status = writeGate(device, name, NodeType::Command, false, range)) return status;
    return device.execute(name);
}

}  // namespace camsdk::named
