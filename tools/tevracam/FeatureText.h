#pragma once

// Features by name as tevracam shows them: a feature's range or entries as
// one phrase, and the same as JSON (the words for types and access modes are
// hostsupport's, tevrahost/FeatureWords.h).

#include <string>

#include <TevraCameraExtensions.h>
#include <nlohmann/json.hpp>

namespace tevracam {

// "16..2448 step 8", "0..1e+06 us", "{Off, On}"; empty for other types.
std::string rangeText(const tevra::FeatureInfo& info, const tevra::FeatureRange& range);

// The range's fields that `info.type` uses, added to `object`.
void addRange(nlohmann::json& object, const tevra::FeatureInfo& info, const tevra::FeatureRange& range);

}  // namespace tevracam
