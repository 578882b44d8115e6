// The MV_CC_ functions of FeatureNodes.h: the feature tree, features by name
// of every kind, discovery's details of a camera, and handles by address.

#include "tevracamsdk/FeatureNodes.h"

#include <arpa/inet.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "FrontCall.h"
#include "ListedDevices.h"
#include "Log.h"
#include "NamedFeatures.h"
#include "ProviderRegistry.h"

using namespace camsdk;

namespace {

// Copies `text` into `out` of `size` bytes, NUL-terminated, cut when longer at
// the start of a UTF-8 character so that no character is left half.
void copyCut(const std::string& text, char* out, std::size_t size) {
    std::size_t length = text.size() < size ? text.size() : size - 1;
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(out, text.data(), length);
    std::memset(out + length, 0, size - length);
}

// `text` and its NUL into `buffer`, when `capacity` holds them.
int copyOut(const std::string& text, char* buffer, unsigned capacity, unsigned* length) {
    if (length == nullptr || (buffer == nullptr && capacity > 0)) return CAM_E_PARAMETER;
    if (text.size() >= 0xFFFFFFFFu) return CAM_E_RESOURCE;
    *length = static_cast<unsigned>(text.size() + 1);
    if (*length > capacity) return CAM_E_RESOURCE;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return CAM_OK;
}

std::uint32_t typeCode(NodeType type) {
    switch (type) {
        case NodeType::Integer: return CAM_FEATURE_INTEGER;
        case NodeType::Float: return CAM_FEATURE_FLOAT;
        case NodeType::Enumeration: return CAM_FEATURE_ENUMERATION;
        case NodeType::Boolean: return CAM_FEATURE_BOOLEAN;
        case NodeType::String: return CAM_FEATURE_STRING;
        case NodeType::Command: return CAM_FEATURE_COMMAND;
        case NodeType::Register: return CAM_FEATURE_REGISTER;
        case NodeType::Category: return CAM_FEATURE_CATEGORY;
    }
    return CAM_FEATURE_REGISTER;
}

std::uint32_t accessCode(NodeAccess access) {
    switch (access) {
        case NodeAccess::None: return CAM_FEATURE_ACCESS_NONE;
        case NodeAccess::ReadOnly: return CAM_FEATURE_ACCESS_RO;
        case NodeAccess::WriteOnly: return CAM_FEATURE_ACCESS_WO;
        case NodeAccess::ReadWrite: return CAM_FEATURE_ACCESS_RW;
    }
    return CAM_FEATURE_ACCESS_NONE;
}

std::uint32_t visibilityCode(NodeVisibility visibility) {
    switch (visibility) {
        case NodeVisibility::Beginner: return CAM_FEATURE_BEGINNER;
        case NodeVisibility::Expert: return CAM_FEATURE_EXPERT;
        case NodeVisibility::Guru: return CAM_FEATURE_GURU;
        case NodeVisibility::Invisible: return CAM_FEATURE_INVISIBLE;
    }
    return CAM_FEATURE_INVISIBLE;
}

bool fitsName(const std::string& name) { return !name.empty() && name.size() < CAM_FEATURE_NAME_SIZE; }

void fillNode(const NodeInfo& info, featureNode& node) {
    std::memset(&node, 0, sizeof node);
    node.type = typeCode(info.type);
    node.access = accessCode(info.access);
    node.visibility = visibilityCode(info.visibility);
    copyCut(info.name, node.name, sizeof node.name);
    copyCut(info.displayName, node.displayName, sizeof node.displayName);
    copyCut(fitsName(info.category) ? info.category : std::string(), node.category, sizeof node.category);
    copyCut(info.unit, node.unit, sizeof node.unit);
    copyCut(info.tooltip, node.tooltip, sizeof node.tooltip);
}

// An integer bound as the record holds it: a double beyond 64 bits is held
// at the nearest end.
std::int64_t integerBound(double value) {
    if (!(value > -9.2233720368547758e18)) return INT64_MIN;
    if (!(value < 9.2233720368547758e18)) return INT64_MAX;
    return static_cast<std::int64_t>(value);
}

void fillRange(const NodeInfo& node, const FeatureInfo& info, featureRange& range) {
    std::memset(&range, 0, sizeof range);
    range.intIncrement = 1;
    if (node.type == NodeType::Integer) {
        range.intMinimum = integerBound(info.minimum);
        range.intMaximum = integerBound(info.maximum);
        range.intIncrement = info.increment > 1 ? integerBound(info.increment) : 1;
    }
    if (node.type == NodeType::Float) {
        range.floatMinimum = info.minimum;
        range.floatMaximum = info.maximum;
        range.floatIncrement = info.increment > 0 ? info.increment : 0;
    }
    range.entryCount = static_cast<std::uint32_t>(info.entries.size());
}

template <typename Call>
int namedCall(const char* function, void* address, const char* name, Call call) {
    return featureCall(function, address, name, noDetail,
                       [&](Device& device, Handle&, bool grabbing) { return call(device, grabbing); });
}

bool isDottedIpv4(const char* text) {
    in_addr parsed{};
    return text != nullptr && inet_pton(AF_INET, text, &parsed) == 1;
}

}  // namespace

int MV_CC_GetFeatureNodes(void* address, featureNode* nodes, unsigned capacity, unsigned* count) {
    return withDevice(__func__, address, Operation::Feature, noDetail, [&](Device& device, Handle& handle, bool) {
        if (count == nullptr || (nodes == nullptr && capacity > 0)) return static_cast<int>(CAM_E_PARAMETER);
        std::vector<NodeInfo> listed;
        if (int status = named::list(device, listed)) return status;
        unsigned kept = 0;
        for (const auto& info : listed) {
            if (!fitsName(info.name)) {
                logDebug("%s: feature %s has a name too long for the records; not listed", handle.cameraName.c_str(),
                         quotedForLog(info.name, 64).c_str());
                continue;
            }
            if (kept < capacity) fillNode(info, nodes[kept]);
            ++kept;
        }
        *count = kept;
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_GetFeatureNode(void* address, const char* name, featureNode* node) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        if (node == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        NodeInfo info;
        if (int status = named::describeNode(device, name, info)) return status;
        fillNode(info, *node);
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_GetFeatureRange(void* address, const char* name, featureRange* range) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        if (range == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        NodeInfo info;
        FeatureInfo takes;
        if (int status = named::describe(device, name, info, takes)) return status;
        fillRange(info, takes, *range);
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_GetEnumEntryNames(void* address, const char* name, char* buffer, unsigned capacity, unsigned* length) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        NodeInfo info;
        FeatureInfo takes;
        if (int status = named::describe(device, name, info, takes)) return status;
        if (info.type != NodeType::Enumeration) return static_cast<int>(CAM_E_FEATURE_TYPE);
        std::string joined;
        for (const auto& entry : takes.entries) {
            joined += entry.name;
            joined += '\0';
        }
        // copyOut adds one NUL more; the list ends at the last entry's own.
        if (joined.empty()) return copyOut(joined, buffer, capacity, length);
        joined.pop_back();
        return copyOut(joined, buffer, capacity, length);
    });
}

int MV_CC_GetEnumValueName(void* address, const char* name, char* buffer, unsigned capacity, unsigned* length) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        std::string entry;
        if (int status = named::readEnum(device, name, entry)) return status;
        return copyOut(entry, buffer, capacity, length);
    });
}

int MV_CC_SetEnumValueByName(void* address, const char* name, const char* entry) {
    return namedCall(__func__, address, name, [&](Device& device, bool grabbing) {
        if (entry == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return named::writeEnum(device, name, entry, grabbing);
    });
}

int MV_CC_GetFloatValueEx(void* address, const char* name, double* value) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return named::readFloat(device, name, *value);
    });
}

int MV_CC_SetFloatValueEx(void* address, const char* name, double value) {
    return namedCall(__func__, address, name,
                     [&](Device& device, bool grabbing) { return named::writeFloat(device, name, value, grabbing); });
}

int MV_CC_GetIntValueByName(void* address, const char* name, std::int64_t* value) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return named::readInt(device, name, *value);
    });
}

int MV_CC_SetIntValueByName(void* address, const char* name, std::int64_t value) {
    return namedCall(__func__, address, name,
                     [&](Device& device, bool grabbing) { return named::writeInt(device, name, value, grabbing); });
}

int MV_CC_GetBoolValue(void* address, const char* name, int* value) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        bool held = false;
        if (int status = named::readBool(device, name, held)) return status;
        *value = held ? 1 : 0;
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_SetBoolValue(void* address, const char* name, int value) {
    return namedCall(__func__, address, name, [&](Device& device, bool grabbing) {
        return named::writeBool(device, name, value != 0, grabbing);
    });
}

int MV_CC_GetStringValue(void* address, const char* name, char* buffer, unsigned capacity, unsigned* length) {
    return namedCall(__func__, address, name, [&](Device& device, bool) {
        std::string held;
        if (int status = named::readString(device, name, held)) return status;
        return copyOut(held, buffer, capacity, length);
    });
}

int MV_CC_SetStringValue(void* address, const char* name, const char* value) {
    return namedCall(__func__, address, name, [&](Device& device, bool grabbing) {
        if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return named::writeString(device, name, value, grabbing);
    });
}

int MV_CC_ExecuteCommand(void* address, const char* name) {
    return namedCall(__func__, address, name, [&](Device& device, bool) { return named::execute(device, name); });
}

namespace {

void fillDetails(const DeviceInfo& info, deviceDetails& details) {
    copyCut(info.serial, details.serial, sizeof details.serial);
    copyCut(info.vendor, details.vendor, sizeof details.vendor);
    copyCut(info.model, details.model, sizeof details.model);
    copyCut(info.userName, details.userName, sizeof details.userName);
    copyCut(info.address, details.address, sizeof details.address);
    copyCut(info.macAddress, details.macAddress, sizeof details.macAddress);
    copyCut(info.firmwareVersion, details.firmwareVersion, sizeof details.firmwareVersion);
}

}  // namespace

int MV_CC_GetOpenDeviceDetails(void* address, deviceDetails* details) {
    return withDevice(__func__, address, Operation::Feature, noDetail, [&](Device& device, Handle&, bool) {
        if (details == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        DeviceInfo info;
        if (int status = device.details(info)) return status;
        std::memset(details, 0, sizeof *details);
        details->transportType = info.transportType;
        fillDetails(info, *details);
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_GetDeviceDetails(const deviceRecord* record, deviceDetails* details) {
    if (int fault = enterCall(__func__)) return fault;
    if (record == nullptr || details == nullptr) return CAM_E_PARAMETER;
    std::memset(details, 0, sizeof *details);
    details->transportType = record->transportType;
    const bool usb3 = record->transportType == CAM_TRANSPORT_USB3;
    DeviceInfo info;
    if (const DeviceInfo* listed = listedDeviceInfo(record)) {
        info = *listed;
        if (auto provider = activeProvider(record->provider)) provider->completeDetails(info);
    } else {
        // A record from elsewhere (a test's injected list): what it holds.
        const auto text = [](const std::uint8_t* bytes, std::size_t size) {
            const auto* start = reinterpret_cast<const char*>(bytes);
            const void* end = std::memchr(start, '\0', size);
            return std::string(start, end != nullptr ? static_cast<const char*>(end) - start : size);
        };
        info.serial = camRecordSerial(*record);
        info.vendor =
            usb3 ? text(record->usb3.vendorName, CAM_NAME_SIZE) : text(record->gige.vendorName, CAM_NAME_SIZE);
        info.model = usb3 ? text(record->usb3.modelName, CAM_NAME_SIZE) : text(record->gige.modelName, CAM_NAME_SIZE);
    }
    fillDetails(info, *details);
    return CAM_OK;
}

int MV_CC_CreateHandleByAddress(void** address, const char* ipv4) {
    if (int fault = enterCall(__func__, [&] { return featureDetail(ipv4); })) return fault;
    if (address == nullptr) return CAM_E_PARAMETER;
    *address = nullptr;
    if (!isDottedIpv4(ipv4)) return CAM_E_PARAMETER;
    for (auto& active : activeProviders()) {
        auto handle = std::make_unique<Handle>();
        const int status = active.provider->selectAddress(ipv4, handle->camera);
        if (status == CAM_E_NO_DEVICE) continue;
        if (status != CAM_OK) return status;
        if (!handle->camera) return CAM_E_UNKNOWN;
        handle->provider = active.provider;
        handle->cameraName = quotedForLog(ipv4);
        *address = registerHandle(std::move(handle));
        return CAM_OK;
    }
    return CAM_E_NO_DEVICE;
}
