#include "FeatureText.h"

#include "CameraSettings.h"

namespace tevracam {

using tevra::FeatureType;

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
