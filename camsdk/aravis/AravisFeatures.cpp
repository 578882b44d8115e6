#include "AravisFeatures.h"

#include <cmath>
#include <limits>
#include <string>

#include "AravisStatus.h"
#include "GObjectRef.h"
#include "Log.h"

namespace camsdk::aravis {
namespace {

// The kind of a node, or false for one the camera library cannot address.
bool kindOf(ArvGcNode* node, FeatureKind& kind) {
    // An enumeration also answers as an integer in Aravis; it is not one here.
    if (ARV_IS_GC_ENUMERATION(node)) {
        kind = FeatureKind::Enumeration;
    } else if (ARV_IS_GC_INTEGER(node)) {
        kind = FeatureKind::Integer;
    } else if (ARV_IS_GC_FLOAT(node)) {
        kind = FeatureKind::Float;
    } else if (ARV_IS_GC_COMMAND(node)) {
        kind = FeatureKind::Command;
    } else {
        return false;
    }
    return true;
}

// The implemented feature node of `name`, or the status that says why not.
int findNode(ArvDevice* device, const char* name, ArvGcNode*& node, FeatureKind& kind) {
    node = arv_device_get_feature(device, name);
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) return CAM_E_UNKNOWN_FEATURE;
    ErrorSlot error;
    if (!arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), error.out())) {
        return error ? statusFromError(error.get()) : CAM_E_UNKNOWN_FEATURE;
    }
    return kindOf(node, kind) ? CAM_OK : CAM_E_FEATURE_TYPE;
}

// The node of `name` when it is of `wanted` kind.
int findFeature(ArvDevice* device, const char* name, FeatureKind wanted, ArvGcNode*& node) {
    FeatureKind kind = FeatureKind::Integer;
    if (int status = findNode(device, name, node, kind)) return status;
    return kind == wanted ? CAM_OK : CAM_E_FEATURE_TYPE;
}

// Status of a finished Aravis call; logs the error when there is one.
int finish(const char* what, const char* name, const ErrorSlot& error) {
    if (!error) return CAM_OK;
    // Chunk and event data outside a frame or event: an ordinary answer.
    if (statusFromError(error.get()) == CAM_E_NOT_READABLE) return CAM_E_NOT_READABLE;
    const std::string action = std::string(what) + " " + name;
    return loggedStatus(action.c_str(), error.get());
}

// Status of a finished write: a value the camera refuses is an ordinary answer
// and is not logged; any other error is, as in finish.
int finishWrite(const char* what, const char* name, const ErrorSlot& error) {
    if (error && statusFromError(error.get()) == CAM_E_VALUE_NOT_ALLOWED) return CAM_E_VALUE_NOT_ALLOWED;
    return finish(what, name, error);
}

// Takes a write now: available, not locked by the camera, not read-only.
int writableNow(ArvGcFeatureNode* feature, bool& writable) {
    ErrorSlot error;
    const bool available = arv_gc_feature_node_is_available(feature, error.out());
    if (error) return statusFromError(error.get());
    const bool locked = arv_gc_feature_node_is_locked(feature, error.out());
    if (error) return statusFromError(error.get());
    writable = available && !locked && arv_gc_feature_node_get_actual_access_mode(feature) != ARV_GC_ACCESS_MODE_RO;
    return CAM_OK;
}

// An entry that the camera offers now; false for unimplemented or unavailable
// ones, and for entries whose state cannot be read.
bool offeredNow(ArvGcFeatureNode* entry) {
    ErrorSlot error;
    if (!arv_gc_feature_node_is_implemented(entry, error.out()) || error) return false;
    return arv_gc_feature_node_is_available(entry, error.out()) && !error;
}

int describeEntries(ArvGcEnumeration* enumeration, const char* name, FeatureInfo& info) {
    for (const GSList* item = arv_gc_enumeration_get_entries(enumeration); item != nullptr; item = item->next) {
        auto* node = static_cast<ArvGcNode*>(item->data);
        if (!ARV_IS_GC_ENUM_ENTRY(node) || !offeredNow(ARV_GC_FEATURE_NODE(node))) continue;
        ErrorSlot error;
        const std::int64_t value = arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(node), error.out());
        if (error) return finish("read an entry of", name, error);
        const char* entryName = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(node));
        info.entries.push_back(EnumEntry{entryName != nullptr ? entryName : "", value});
    }
    return CAM_OK;
}

// A bound the description does not give (a feature computed by a formula
// often has no <Min>, <Max> or <Inc>) reads as an error from Aravis; it then
// stays at `fallback`. Any other error is the camera's.
template <typename Read>
int readBound(Read read, double fallback, const char* what, const char* name, double& bound) {
    ErrorSlot error;
    const double value = read(error.out());
    if (!error) {
        bound = value;
        return CAM_OK;
    }
    if (statusFromError(error.get()) == CAM_E_UNKNOWN_FEATURE) {
        bound = fallback;
        return CAM_OK;
    }
    return finish(what, name, error);
}

int describeFloat(ArvGcFloat* feature, const char* name, FeatureInfo& info) {
    constexpr double kHuge = std::numeric_limits<double>::max();
    if (int status = readBound([feature](GError** e) { return arv_gc_float_get_min(feature, e); }, -kHuge,
                               "read the minimum of", name, info.minimum)) {
        return status;
    }
    if (int status = readBound([feature](GError** e) { return arv_gc_float_get_max(feature, e); }, kHuge,
                               "read the maximum of", name, info.maximum)) {
        return status;
    }
    if (int status = readBound([feature](GError** e) { return arv_gc_float_get_inc(feature, e); }, 0,
                               "read the increment of", name, info.increment)) {
        return status;
    }
    // Aravis gives the smallest double for a float without an increment.
    if (!(info.increment > 1e-300)) info.increment = 0;
    return CAM_OK;
}

int describeInteger(ArvGcInteger* feature, const char* name, FeatureInfo& info) {
    const auto lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    const auto highest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    auto asDouble = [](gint64 value) { return static_cast<double>(value); };
    if (int status = readBound([&](GError** e) { return asDouble(arv_gc_integer_get_min(feature, e)); }, lowest,
                               "read the minimum of", name, info.minimum)) {
        return status;
    }
    if (int status = readBound([&](GError** e) { return asDouble(arv_gc_integer_get_max(feature, e)); }, highest,
                               "read the maximum of", name, info.maximum)) {
        return status;
    }
    return readBound([&](GError** e) { return asDouble(arv_gc_integer_get_inc(feature, e)); }, 1,
                     "read the increment of", name, info.increment);
}

}  // namespace

int describeFeature(ArvDevice* device, const char* name, FeatureInfo& info) {
    ArvGcNode* node = nullptr;
    FeatureInfo described;
    if (int status = findNode(device, name, node, described.kind)) return status;
    if (int status = writableNow(ARV_GC_FEATURE_NODE(node), described.writable)) return status;
    int status = CAM_OK;
    switch (described.kind) {
        case FeatureKind::Enumeration: status = describeEntries(ARV_GC_ENUMERATION(node), name, described); break;
        case FeatureKind::Float: status = describeFloat(ARV_GC_FLOAT(node), name, described); break;
        case FeatureKind::Integer: status = describeInteger(ARV_GC_INTEGER(node), name, described); break;
        case FeatureKind::Command: break;
    }
    if (status != CAM_OK) return status;
    info = std::move(described);
    return CAM_OK;
}

int readEnumFeature(ArvDevice* device, const char* name, EnumEntry& current) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Enumeration, node)) return status;
    auto* enumeration = ARV_GC_ENUMERATION(node);
    ErrorSlot error;
    const std::int64_t value = arv_gc_enumeration_get_int_value(enumeration, error.out());
    if (error) return finish("read enumeration", name, error);
    // The entry of that value, whether or not it is offered now: the camera
    // holds it. A value without an entry reads with an empty name.
    EnumEntry held{"", value};
    for (const GSList* item = arv_gc_enumeration_get_entries(enumeration); item != nullptr; item = item->next) {
        auto* entry = static_cast<ArvGcNode*>(item->data);
        if (!ARV_IS_GC_ENUM_ENTRY(entry)) continue;
        ErrorSlot entryError;
        if (arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(entry), entryError.out()) != value || entryError) continue;
        const char* entryName = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(entry));
        held.name = entryName != nullptr ? entryName : "";
        break;
    }
    current = std::move(held);
    return CAM_OK;
}

int writeEnumFeature(ArvDevice* device, const char* name, const EnumEntry& entry) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Enumeration, node)) return status;
    ErrorSlot error;
    if (!entry.name.empty()) {
        arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node), entry.name.c_str(), error.out());
    } else {
        arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(node), entry.value, error.out());
    }
    return finishWrite("set enumeration", name, error);
}

int readFloatFeature(ArvDevice* device, const char* name, double& value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Float, node)) return status;
    ErrorSlot error;
    const double current = arv_gc_float_get_value(ARV_GC_FLOAT(node), error.out());
    if (error) return finish("read float", name, error);
    value = current;
    return CAM_OK;
}

int writeFloatFeature(ArvDevice* device, const char* name, double value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Float, node)) return status;
    if (!std::isfinite(value)) return CAM_E_VALUE_NOT_ALLOWED;
    ErrorSlot error;
    arv_gc_float_set_value(ARV_GC_FLOAT(node), value, error.out());
    return finishWrite("set float", name, error);
}

int readIntFeature(ArvDevice* device, const char* name, std::int64_t& value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Integer, node)) return status;
    ErrorSlot error;
    const std::int64_t held = arv_gc_integer_get_value(ARV_GC_INTEGER(node), error.out());
    if (error) return finish("read integer", name, error);
    value = held;
    return CAM_OK;
}

int writeIntFeature(ArvDevice* device, const char* name, std::int64_t value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Integer, node)) return status;
    ErrorSlot error;
    arv_gc_integer_set_value(ARV_GC_INTEGER(node), value, error.out());
    return finishWrite("set integer", name, error);
}

namespace {

// Whether the command's pValue names a node the description has: Aravis
// executes a command without one as a success that writes nothing.
bool writesSomewhere(ArvGcNode* command) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(ARV_DOM_NODE(command)); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (ARV_IS_GC_PROPERTY_NODE(child) &&
            arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) == ARV_GC_PROPERTY_NODE_TYPE_P_VALUE)
            return arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child)) != nullptr;
    }
    return false;
}

}  // namespace

int executeFeature(ArvDevice* device, const char* name) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, FeatureKind::Command, node)) return status;
    if (!writesSomewhere(node)) {
        logWarning("aravis: command %s has no register to write in the camera's description; not executed", name);
        return CAM_E_NOT_SUPPORTED;
    }
    ErrorSlot error;
    arv_gc_command_execute(ARV_GC_COMMAND(node), error.out());
    return finish("execute", name, error);
}

}  // namespace camsdk::aravis
