#include "FeatureText.h"

#include "CameraSettings.h"

namespace tevracam {

using tevra::FeatureAccess;
using tevra::FeatureType;
using tevra::FeatureVisibility;

const char* typeName(FeatureType type) {
    switch (type) {
        case FeatureType::Integer: return "integer";
        case FeatureType::Float: return "float";
        case FeatureType::Enumeration: return "enumeration";
        case FeatureType::Boolean: return "boolean";
        case FeatureType::String: return "string";
        case FeatureType::Command: return "command";
        case FeatureType::Register: return "register";
        case FeatureType::Category: return "category";
    }
    return "unknown";
}

const char* accessName(FeatureAccess access) {
    switch (access) {
        case FeatureAccess::ReadOnly: return "RO";
        case FeatureAccess::WriteOnly: return "WO";
        case FeatureAccess::ReadWrite: return "RW";
        case FeatureAccess::NotAvailable: break;
    }
    return "NA";
}

const char* visibilityName(FeatureVisibility visibility) {
    switch (visibility) {
        case FeatureVisibility::Beginner: return "beginner";
        case FeatureVisibility::Expert: return "expert";
        case FeatureVisibility::Guru: return "guru";
        case FeatureVisibility::Invisible: break;
    }
    return "invisible";
}

std::string rangeText(const tevra::FeatureInfo& info, const tevra::FeatureRange& range) {
    const std::string unit = range.unit.empty() ? "" : " " + range.unit;
    switch (info.type) {
        case FeatureType::Integer: {
            std::string text = std::to_string(range.intMinimum) + ".." + std::to_string(range.intMaximum);
            if (range.intIncrement > 1) text += " step " + std::to_string(range.intIncrement);
            return text + unit;
        }
        case FeatureType::Float: {
            std::string text = numberText(range.floatMinimum) + ".." + numberText(range.floatMaximum);
            if (range.floatIncrement > 0) text += " step " + numberText(range.floatIncrement);
            return text + unit;
        }
        case FeatureType::Enumeration: {
            std::string text;
            for (const std::string& entry : range.entries) text += (text.empty() ? "" : ", ") + entry;
            return "{" + text + "}";
        }
        default: return "";
    }
}

void addRange(nlohmann::json& object, const tevra::FeatureInfo& info, const tevra::FeatureRange& range) {
    switch (info.type) {
        case FeatureType::Integer:
            object["minimum"] = range.intMinimum;
            object["maximum"] = range.intMaximum;
            object["increment"] = range.intIncrement;
            break;
        case FeatureType::Float:
            object["minimum"] = range.floatMinimum;
            object["maximum"] = range.floatMaximum;
            if (range.floatIncrement > 0) object["increment"] = range.floatIncrement;
            break;
        case FeatureType::Enumeration: object["entries"] = range.entries; break;
        default: return;
    }
    if (!range.unit.empty()) object["unit"] = range.unit;
}

}  // namespace tevracam
