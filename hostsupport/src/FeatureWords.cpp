#include "tevrahost/FeatureWords.h"

namespace tevra {

const char* featureTypeName(FeatureType type) {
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
    return "register";  // a value outside the enumeration: raw bytes at best
}

const char* featureAccessName(FeatureAccess access) {
    switch (access) {
        case FeatureAccess::ReadOnly: return "RO";
        case FeatureAccess::WriteOnly: return "WO";
        case FeatureAccess::ReadWrite: return "RW";
        case FeatureAccess::NotAvailable: break;
    }
    return "NA";
}

const char* featureVisibilityName(FeatureVisibility visibility) {
    switch (visibility) {
        case FeatureVisibility::Beginner: return "beginner";
        case FeatureVisibility::Expert: return "expert";
        case FeatureVisibility::Guru: return "guru";
        case FeatureVisibility::Invisible: break;
    }
    return "invisible";
}

}  // namespace tevra
