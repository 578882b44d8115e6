#include "AravisFeatures.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "AravisStatus.h"
#include "GObjectRef.h"

namespace camsdk::aravis {
namespace {

enum class Kind { Enumeration, Float, Integer, Command };

bool isKind(ArvGcNode* node, Kind kind) {
    switch (kind) {
        case Kind::Enumeration: return ARV_IS_GC_ENUMERATION(node);
        // An enumeration also answers as an integer in Aravis; it is not one here.
        case Kind::Integer: return ARV_IS_GC_INTEGER(node) && !ARV_IS_GC_ENUMERATION(node);
        case Kind::Float: return ARV_IS_GC_FLOAT(node);
        case Kind::Command: return ARV_IS_GC_COMMAND(node);
    }
    return false;
}

// The feature node of `name` when it exists, is implemented and is of `kind`;
// otherwise the status that says why not.
int findFeature(ArvDevice* device, const char* name, Kind kind, ArvGcNode*& node) {
    node = arv_device_get_feature(device, name);
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) return CAM_E_UNKNOWN_FEATURE;
    ErrorSlot error;
    if (!arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), error.out())) {
        return error ? statusFromError(error.get()) : CAM_E_UNKNOWN_FEATURE;
    }
    if (!isKind(node, kind)) return CAM_E_FEATURE_TYPE;
    return CAM_OK;
}

// CAM_OK when the feature takes a write now.
int checkWritable(ArvGcNode* node) {
    auto* feature = ARV_GC_FEATURE_NODE(node);
    ErrorSlot error;
    const bool available = arv_gc_feature_node_is_available(feature, error.out());
    if (error) return statusFromError(error.get());
    if (!available) return CAM_E_NOT_WRITABLE;
    const bool locked = arv_gc_feature_node_is_locked(feature, error.out());
    if (error) return statusFromError(error.get());
    if (locked) return CAM_E_NOT_WRITABLE;
    const ArvGcAccessMode mode = arv_gc_feature_node_get_actual_access_mode(feature);
    if (mode == ARV_GC_ACCESS_MODE_RO) return CAM_E_NOT_WRITABLE;
    return CAM_OK;
}

// Status of a finished Aravis call; logs the error when there is one.
int finish(const char* what, const char* name, const ErrorSlot& error) {
    if (!error) return CAM_OK;
    const std::string action = std::string(what) + " " + name;
    return loggedStatus(action.c_str(), error.get());
}

// Status of a finished write: a value the camera refuses is an ordinary answer
// and is not logged; any other error is, as in finish.
int finishWrite(const char* what, const char* name, const ErrorSlot& error) {
    if (error && statusFromError(error.get()) == CAM_E_VALUE_NOT_ALLOWED) return CAM_E_VALUE_NOT_ALLOWED;
    return finish(what, name, error);
}

}  // namespace

bool hasFeature(ArvDevice* device, const char* name) {
    ArvGcNode* node = arv_device_get_feature(device, name);
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) return false;
    ErrorSlot error;
    return arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), error.out()) && !error;
}

int setEnumFeature(ArvDevice* device, const char* name, std::uint32_t value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Enumeration, node)) return status;
    if (int status = checkWritable(node)) return status;
    ErrorSlot error;
    arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(node), value, error.out());
    return finishWrite("set enumeration", name, error);
}

int getEnumFeature(ArvDevice* device, const char* name, std::uint32_t& value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Enumeration, node)) return status;
    ErrorSlot error;
    const std::int64_t held = arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(node), error.out());
    if (error) return finish("read enumeration", name, error);
    if (held < 0 || held > std::numeric_limits<std::uint32_t>::max()) {
        std::fprintf(stderr, "tevracamsdk: aravis: enumeration %s holds %lld, outside 32 bits\n", name,
                     static_cast<long long>(held));
        return CAM_E_UNKNOWN;
    }
    value = static_cast<std::uint32_t>(held);
    return CAM_OK;
}

int setFloatFeature(ArvDevice* device, const char* name, float value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Float, node)) return status;
    if (int status = checkWritable(node)) return status;
    if (!std::isfinite(value)) return CAM_E_VALUE_NOT_ALLOWED;
    ErrorSlot error;
    arv_gc_float_set_value(ARV_GC_FLOAT(node), value, error.out());
    return finishWrite("set float", name, error);
}

int getFloatFeature(ArvDevice* device, const char* name, floatValue& value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Float, node)) return status;
    auto* feature = ARV_GC_FLOAT(node);
    ErrorSlot error;
    const double current = arv_gc_float_get_value(feature, error.out());
    if (error) return finish("read float", name, error);
    const double minimum = arv_gc_float_get_min(feature, error.out());
    if (error) return finish("read minimum of", name, error);
    const double maximum = arv_gc_float_get_max(feature, error.out());
    if (error) return finish("read maximum of", name, error);
    value = floatValue{};
    value.current = static_cast<float>(current);
    value.minimum = static_cast<float>(minimum);
    value.maximum = static_cast<float>(maximum);
    return CAM_OK;
}

int setIntFeature(ArvDevice* device, const char* name, std::int64_t value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Integer, node)) return status;
    if (int status = checkWritable(node)) return status;
    ErrorSlot error;
    arv_gc_integer_set_value(ARV_GC_INTEGER(node), value, error.out());
    return finishWrite("set integer", name, error);
}

int getIntFeature(ArvDevice* device, const char* name, std::int64_t& value) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Integer, node)) return status;
    ErrorSlot error;
    const std::int64_t held = arv_gc_integer_get_value(ARV_GC_INTEGER(node), error.out());
    if (error) return finish("read integer", name, error);
    value = held;
    return CAM_OK;
}

int executeCommandFeature(ArvDevice* device, const char* name) {
    ArvGcNode* node = nullptr;
    if (int status = findFeature(device, name, Kind::Command, node)) return status;
    if (int status = checkWritable(node)) return status;
    ErrorSlot error;
    arv_gc_command_execute(ARV_GC_COMMAND(node), error.out());
    return finish("execute", name, error);
}

}  // namespace camsdk::aravis
