#pragma once

// The words hosts show for a feature's type, access mode and visibility, the
// same in every host (tevracam's tree and JSON, Python's FeatureInfo).

#include <TevraCameraExtensions.h>

#include "Export.h"

namespace tevra {

// "integer", "float", "enumeration", "boolean", "string", "command",
// "register" or "category".
TEVRA_HOST_EXPORT const char* featureTypeName(FeatureType type);
// "RW", "RO", "WO" or "NA".
TEVRA_HOST_EXPORT const char* featureAccessName(FeatureAccess access);
// "beginner", "expert", "guru" or "invisible".
TEVRA_HOST_EXPORT const char* featureVisibilityName(FeatureVisibility visibility);

}  // namespace tevra
