#pragma once

// GenICam features of an open Aravis device, by name: enumerations by integer
// value, floats, 64-bit integers and commands.
//
// Checks, in this order, each with its own status (as the simulated cameras):
//   no feature of that name, or not implemented    CAM_E_UNKNOWN_FEATURE
//   the feature is of another kind                 CAM_E_FEATURE_TYPE
//   not writable now (locked, unavailable, RO)     CAM_E_NOT_WRITABLE
//   not an entry, outside the range, NaN           CAM_E_VALUE_NOT_ALLOWED
// Range checks are Aravis's own (the session turns them on) plus a NaN check;
// any other Aravis failure is mapped by AravisStatus.

#include <arv.h>

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::aravis {

int setEnumFeature(ArvDevice* device, const char* name, std::uint32_t value);
int getEnumFeature(ArvDevice* device, const char* name, std::uint32_t& value);
int setFloatFeature(ArvDevice* device, const char* name, float value);
int getFloatFeature(ArvDevice* device, const char* name, floatValue& value);
int setIntFeature(ArvDevice* device, const char* name, std::int64_t value);
int getIntFeature(ArvDevice* device, const char* name, std::int64_t& value);
int executeCommandFeature(ArvDevice* device, const char* name);

// True when the device has an implemented feature of that name.
bool hasFeature(ArvDevice* device, const char* name);

}  // namespace camsdk::aravis
