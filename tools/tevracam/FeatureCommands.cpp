// tevracam features, get and set: the camera's features by name through the
// library's extension (TevraCameraExtensions.h).

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <TevraCameraExtensions.h>
#include <tevrahost/FeatureWords.h>
#include <nlohmann/json.hpp>

#include "CameraSession.h"
#include "Commands.h"
#include "ExitCode.h"
#include "FeatureText.h"
#include "Printable.h"

namespace tevracam {
namespace {

using tevra::FeatureAccess;
using tevra::FeatureType;
using tevra::FeatureVisibility;

bool readable(FeatureAccess access) { return access == FeatureAccess::ReadOnly || access == FeatureAccess::ReadWrite; }

bool hasValue(FeatureType type) {
    return type != FeatureType::Category && type != FeatureType::Command && type != FeatureType::Register;
}

// Without --all: what a user sees in a GenICam browser at its usual level,
// available now.
bool shown(const tevra::FeatureInfo& info, bool all) {
    if (all) return true;
    if (info.type != FeatureType::Category && info.access == FeatureAccess::NotAvailable) return false;
    return info.visibility == FeatureVisibility::Beginner || info.visibility == FeatureVisibility::Expert;
}

int refusedBy(const CameraSession& session, TevraCamera& camera) {
    std::fprintf(stderr, "tevracam: error: camera %s: %s\n", printable(session.serial()).c_str(),
                 printable(tevra::lastRefusal(camera)).c_str());
    return kExitCameraFailed;
}

}  // namespace

int runFeatures(const CameraTarget& target, bool all, bool json) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    std::vector<tevra::FeatureInfo> features;
    if (tevra::listFeatures(camera, features) != TevraCamera::OK) return refusedBy(session, camera);

    std::map<std::string, int> depth;  // a category's depth in the tree
    nlohmann::json list = nlohmann::json::array();
    for (const tevra::FeatureInfo& info : features) {
        const auto parent = depth.find(info.category);
        const int level = parent != depth.end() ? parent->second + 1 : 0;
        if (info.type == FeatureType::Category) depth[info.name] = level;
        if (!shown(info, all)) continue;

        std::string value;
        const bool valued = hasValue(info.type) && readable(info.access) &&
                            tevra::getFeature(camera, info.name.c_str(), value) == TevraCamera::OK;
        tevra::FeatureRange range;
        const bool ranged = (info.type == FeatureType::Integer || info.type == FeatureType::Float ||
                             info.type == FeatureType::Enumeration) &&
                            info.access != FeatureAccess::NotAvailable &&
                            tevra::getFeatureRange(camera, info.name.c_str(), range) == TevraCamera::OK;
        if (json) {
            nlohmann::json object = {{"name", info.name},
                                     {"category", info.category},
                                     {"type", tevra::featureTypeName(info.type)},
                                     {"access", tevra::featureAccessName(info.access)},
                                     {"visibility", tevra::featureVisibilityName(info.visibility)}};
            if (!info.displayName.empty()) object["displayName"] = info.displayName;
            if (!info.tooltip.empty()) object["tooltip"] = info.tooltip;
            if (valued) object["value"] = value;
            if (ranged) addRange(object, info, range);
            list.push_back(std::move(object));
            continue;
        }
        const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
        if (info.type == FeatureType::Category) {
            std::printf("%s%s\n", indent.c_str(), printable(info.name).c_str());
            continue;
        }
        std::string line = indent + info.name;
        if (valued) line += " = " + value;
        if (ranged) line += "  " + rangeText(info, range);
        line += std::string("  [") + tevra::featureAccessName(info.access) +
                (info.type == FeatureType::Command ? ", command" : "") + "]";
        std::printf("%s\n", printable(line).c_str());
    }
    if (json) std::printf("%s\n", list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return kExitSuccess;
}

int runGet(const CameraTarget& target, const std::vector<std::string>& names) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    for (const std::string& name : names) {
        std::string value;
        if (tevra::getFeature(camera, name.c_str(), value) != TevraCamera::OK) return refusedBy(session, camera);
        std::printf("%s=%s\n", printable(name).c_str(), printable(value).c_str());
    }
    return kExitSuccess;
}

int runSet(const CameraTarget& target, const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        if (assignment.find('=') == std::string::npos || assignment.front() == '=') {
            std::fprintf(stderr, "tevracam: error: '%s' is not NAME=VALUE\n", printable(assignment).c_str());
            return kExitUsage;
        }
    }
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    for (const std::string& assignment : assignments) {
        const auto equals = assignment.find('=');
        const std::string name = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        // A command runs whatever its value says (TriggerSoftware=1).
        tevra::FeatureInfo info;
        const bool command =
            tevra::getFeatureInfo(camera, name.c_str(), info) == TevraCamera::OK && info.type == FeatureType::Command;
        const Status status = command ? tevra::executeCommand(camera, name.c_str())
                                      : tevra::setFeature(camera, name.c_str(), value.c_str());
        if (status != TevraCamera::OK) return refusedBy(session, camera);
    }
    return kExitSuccess;
}

}  // namespace tevracam
