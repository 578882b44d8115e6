#pragma once

// GenICam features of an open Aravis device, by name: what a feature is and
// takes now (describe), and its reads and writes.
//
// The camera library's front checks a call against the description (unknown
// feature, wrong kind, not writable, value outside the entries or range)
// before it writes; these functions check only what keeps the device safe to
// call: the node exists, is implemented and is of the kind asked for (a node
// of another kind is never cast). Aravis's own range and access checks stay on
// (AravisCamera turns them on), a NaN is refused here, and any other Aravis
// failure is mapped by AravisStatus.
//
// Kinds: Aravis enumerations, integers (an enumeration is not one here),
// floats and commands; booleans, strings and registers are
// CAM_E_FEATURE_TYPE, as the camera library has no calls for them.

#include <arv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Provider.h"

namespace camsdk::aravis {

int describeFeature(ArvDevice* device, const char* name, FeatureInfo& info);
int readEnumFeature(ArvDevice* device, const char* name, EnumEntry& current);
// By the entry's name when it has one, else by its value.
int writeEnumFeature(ArvDevice* device, const char* name, const EnumEntry& entry);
int readFloatFeature(ArvDevice* device, const char* name, double& value);
int writeFloatFeature(ArvDevice* device, const char* name, double value);
int readIntFeature(ArvDevice* device, const char* name, std::int64_t& value);
int writeIntFeature(ArvDevice* device, const char* name, std::int64_t value);
int executeFeature(ArvDevice* device, const char* name);

// The feature tree of the description (AravisFeatureTree.cpp): from the Root
// category down, each category before what it lists, every implemented node
// once; booleans and strings by name.
int listFeatureNodes(ArvDevice* device, std::vector<NodeInfo>& out);
int describeFeatureNode(ArvDevice* device, const char* name, NodeInfo& info);
int readBoolFeature(ArvDevice* device, const char* name, bool& value);
int writeBoolFeature(ArvDevice* device, const char* name, bool value);
int readStringFeature(ArvDevice* device, const char* name, std::string& value);
int writeStringFeature(ArvDevice* device, const char* name, const std::string& value);

}  // namespace camsdk::aravis
