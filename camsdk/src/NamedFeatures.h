#pragma once

// Features by their GenICam name, as FeatureNodes.h describes the calls: no
// vocabulary, no legacy names, no selector moved. The front calls these after
// its state checks; each checks, in order: the feature exists, is of the kind
// asked for, can be read or written now, and takes the value.

#include <cstdint>
#include <string>
#include <vector>

#include "Provider.h"

namespace camsdk::named {

// What the feature is and, for integers, floats, enumerations and commands,
// what it takes now (`range` is left default for the other kinds).
int describe(Device& device, const char* name, NodeInfo& node, FeatureInfo& range);
// What the feature is, without what it takes.
int describeNode(Device& device, const char* name, NodeInfo& node);
int list(Device& device, std::vector<NodeInfo>& nodes);

int readInt(Device& device, const char* name, std::int64_t& value);
int writeInt(Device& device, const char* name, std::int64_t value, bool grabbing);
int readFloat(Device& device, const char* name, double& value);
int writeFloat(Device& device, const char* name, double value, bool grabbing);
int readEnum(Device& device, const char* name, std::string& entry);
int writeEnum(Device& device, const char* name, const std::string& entry, bool grabbing);
int readBool(Device& device, const char* name, bool& value);
int writeBool(Device& device, const char* name, bool value, bool grabbing);
int readString(Device& device, const char* name, std::string& value);
int writeString(Device& device, const char* name, const std::string& value, bool grabbing);
int execute(Device& device, const char* name);

}  // namespace camsdk::named
