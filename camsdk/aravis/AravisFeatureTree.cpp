// The feature tree of an Aravis device's GenICam description, and the
// booleans and strings that the camera library's other calls do not address.
// Categories are walked from Root through their <pFeature> lists, which the
// description fixes; whether a node is available, locked or writable is asked
// of the camera each time (it moves with other settings).

#include <set>
#include <string>

#include "AravisFeatures.h"
#include "AravisStatus.h"
#include "GObjectRef.h"

namespace camsdk::aravis {
namespace {

constexpr const char* kRoot = "Root";

std::string text(const char* value) { return value != nullptr ? value : ""; }

NodeType typeOf(ArvGcNode* node) {
    // An enumeration also answers as an integer in Aravis, a string register as
    // a register: the more particular kind first.
    if (ARV_IS_GC_CATEGORY(node)) return NodeType::Category;
    if (ARV_IS_GC_ENUMERATION(node)) return NodeType::Enumeration;
    if (ARV_IS_GC_BOOLEAN(node)) return NodeType::Boolean;
    if (ARV_IS_GC_COMMAND(node)) return NodeType::Command;
    if (ARV_IS_GC_INTEGER(node)) return NodeType::Integer;
    if (ARV_IS_GC_FLOAT(node)) return NodeType::Float;
    if (ARV_IS_GC_STRING(node)) return NodeType::String;
    return NodeType::Register;
}

NodeVisibility visibilityOf(ArvGcFeatureNode* feature) {
    switch (arv_gc_feature_node_get_visibility(feature)) {
        case ARV_GC_VISIBILITY_EXPERT: return NodeVisibility::Expert;
        case ARV_GC_VISIBILITY_GURU: return NodeVisibility::Guru;
        case ARV_GC_VISIBILITY_INVISIBLE: return NodeVisibility::Invisible;
        default: return NodeVisibility::Beginner;  // as GenICam takes an absent <Visibility>
    }
}

// The implemented feature node of `name`, or null.
ArvGcFeatureNode* implementedNode(ArvGc* genicam, const char* name) {
    ArvGcNode* node = arv_gc_get_node(genicam, name);
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) return nullptr;
    ErrorSlot error;
    const bool implemented = arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), error.out());
    return implemented && !error ? ARV_GC_FEATURE_NODE(node) : nullptr;
}

NodeAccess accessOf(ArvGcFeatureNode* feature, NodeType type) {
    if (type == NodeType::Category) return NodeAccess::ReadOnly;
    ErrorSlot error;
    if (!arv_gc_feature_node_is_available(feature, error.out()) || error) return NodeAccess::None;
    const bool locked = arv_gc_feature_node_is_locked(feature, error.out());
    if (error) return NodeAccess::None;
    switch (arv_gc_feature_node_get_actual_access_mode(feature)) {
        case ARV_GC_ACCESS_MODE_RO: return NodeAccess::ReadOnly;
        case ARV_GC_ACCESS_MODE_WO: return locked ? NodeAccess::None : NodeAccess::WriteOnly;
        case ARV_GC_ACCESS_MODE_RW: return locked ? NodeAccess::ReadOnly : NodeAccess::ReadWrite;
        default: return NodeAccess::ReadOnly;
    }
}

NodeInfo nodeInfo(ArvGcFeatureNode* feature, const std::string& category) {
    auto* node = ARV_GC_NODE(feature);
    NodeInfo info;
    info.name = text(arv_gc_feature_node_get_name(feature));
    info.displayName = text(arv_gc_feature_node_get_display_name(feature));
    if (info.displayName.empty()) info.displayName = info.name;
    info.tooltip = text(arv_gc_feature_node_get_tooltip(feature));
    info.category = category;
    info.type = typeOf(node);
    info.visibility = visibilityOf(feature);
    info.access = accessOf(feature, info.type);
    if (info.type == NodeType::Integer) info.unit = text(arv_gc_integer_get_unit(ARV_GC_INTEGER(node)));
    if (info.type == NodeType::Float) info.unit = text(arv_gc_float_get_unit(ARV_GC_FLOAT(node)));
    return info;
}

// Calls visit(feature, parentName) for every implemented node under
// `category`, depth first; each node once, however many categories list it.
template <typename Visit>
void walk(ArvGc* genicam, ArvGcFeatureNode* category, std::set<std::string>& seen, Visit& visit) {
    const std::string parent = text(arv_gc_feature_node_get_name(category));
    for (const GSList* item = arv_gc_category_get_features(ARV_GC_CATEGORY(category)); item != nullptr;
         item = item->next) {
        const auto* name = static_cast<const char*>(item->data);
        if (name == nullptr || !seen.insert(name).second) continue;
        ArvGcFeatureNode* feature = implementedNode(genicam, name);
        if (feature == nullptr) continue;
        if (!visit(feature, parent)) return;
        if (ARV_IS_GC_CATEGORY(feature)) walk(genicam, feature, seen, visit);
    }
}

ArvGcFeatureNode* rootOf(ArvGc* genicam) {
    ArvGcFeatureNode* root = implementedNode(genicam, kRoot);
    return root != nullptr && ARV_IS_GC_CATEGORY(root) ? root : nullptr;
}

// The category that lists `name` (empty for Root or a node no category
// lists): the description's lists alone, without asking the camera anything.
std::string categoryOf(ArvGc* genicam, const std::string& name, const std::string& category,
                       std::set<std::string>& seen) {
    ArvGcNode* node = arv_gc_get_node(genicam, category.c_str());
    if (node == nullptr || !ARV_IS_GC_CATEGORY(node)) return "";
    const GSList* listed = arv_gc_category_get_features(ARV_GC_CATEGORY(node));
    for (const GSList* item = listed; item != nullptr; item = item->next) {
        const auto* child = static_cast<const char*>(item->data);
        if (child != nullptr && name == child) return category;
    }
    for (const GSList* item = listed; item != nullptr; item = item->next) {
        const auto* child = static_cast<const char*>(item->data);
        if (child == nullptr || !seen.insert(child).second) continue;
        std::string found = categoryOf(genicam, name, child, seen);
        if (!found.empty()) return found;
    }
    return "";
}

// The implemented node of `name` when it is of `type`.
int findTyped(ArvDevice* device, const char* name, NodeType type, ArvGcNode*& node) {
    ArvGcFeatureNode* feature = implementedNode(arv_device_get_genicam(device), name);
    if (feature == nullptr) return CAM_E_UNKNOWN_FEATURE;
    node = ARV_GC_NODE(feature);
    return typeOf(node) == type ? CAM_OK : CAM_E_FEATURE_TYPE;
}

int finished(const char* what, const char* name, const ErrorSlot& error) {
    if (!error) return CAM_OK;
    const int status = statusFromError(error.get());
    if (status == CAM_E_VALUE_NOT_ALLOWED || status == CAM_E_NOT_READABLE) return status;  // ordinary, not logged
    return loggedStatus((std::string(what) + " " + name).c_str(), error.get());
}

}  // namespace

int listFeatureNodes(ArvDevice* device, std::vector<NodeInfo>& out) {
    ArvGc* genicam = arv_device_get_genicam(device);
    if (genicam == nullptr) return CAM_E_NOT_SUPPORTED;
    ArvGcFeatureNode* root = rootOf(genicam);
    if (root == nullptr) return CAM_E_NOT_SUPPORTED;  // a description without the Root category
    std::vector<NodeInfo> nodes{nodeInfo(root, "")};
    std::set<std::string> seen{kRoot};
    auto visit = [&](ArvGcFeatureNode* feature, const std::string& parent) {
        nodes.push_back(nodeInfo(feature, parent));
        return true;
    };
    walk(genicam, root, seen, visit);
    out = std::move(nodes);
    return CAM_OK;
}

int describeFeatureNode(ArvDevice* device, const char* name, NodeInfo& info) {
    ArvGc* genicam = arv_device_get_genicam(device);
    ArvGcFeatureNode* feature = genicam != nullptr ? implementedNode(genicam, name) : nullptr;
    if (feature == nullptr) return CAM_E_UNKNOWN_FEATURE;
    std::set<std::string> seen{kRoot};
    info = nodeInfo(feature, categoryOf(genicam, name, kRoot, seen));
    return CAM_OK;
}

int readBoolFeature(ArvDevice* device, const char* name, bool& value) {
    ArvGcNode* node = nullptr;
    if (int status = findTyped(device, name, NodeType::Boolean, node)) return status;
    ErrorSlot error;
    const bool held = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), error.out());
    if (int status = finished("read boolean", name, error)) return status;
    value = held;
    return CAM_OK;
}

int writeBoolFeature(ArvDevice* device, const char* name, bool value) {
    ArvGcNode* node = nullptr;
    if (int status = findTyped(device, name, NodeType::Boolean, node)) return status;
    ErrorSlot error;
    arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value ? TRUE : FALSE, error.out());
    return finished("set boolean", name, error);
}

int readStringFeature(ArvDevice* device, const char* name, std::string& value) {
    ArvGcNode* node = nullptr;
    if (int status = findTyped(device, name, NodeType::String, node)) return status;
    ErrorSlot error;
    const char* held = arv_gc_string_get_value(ARV_GC_STRING(node), error.out());
    if (int status = finished("read string", name, error)) return status;
    value = text(held);
    return CAM_OK;
}

int writeStringFeature(ArvDevice* device, const char* name, const std::string& value) {
    ArvGcNode* node = nullptr;
    if (int status = findTyped(device, name, NodeType::String, node)) return status;
    ErrorSlot error;
    const gint64 limit = arv_gc_string_get_max_length(ARV_GC_STRING(node), error.out());
    if (!error && limit >= 0 && static_cast<gint64>(value.size()) > limit) return CAM_E_VALUE_NOT_ALLOWED;
    ErrorSlot writeError;
    arv_gc_string_set_value(ARV_GC_STRING(node), value.c_str(), writeError.out());
    return finished("set string", name, writeError);
}

}  // namespace camsdk::aravis
