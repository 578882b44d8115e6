#pragma once

// The camera library's enumeration values are its own vocabulary: what a host
// writes with MV_CC_SetEnumValue and reads with MV_CC_GetEnumValue. Each value
// has its GenICam standard (SFNC, PFNC) entry name, so that any maker's camera
// is written by entry name, whatever integer that camera gives the entry.
//
// | Feature       | Value      | Entry name                                    |
// |---------------|------------|-----------------------------------------------|
// | TriggerMode   | 0, 1       | Off, On                                       |
// | TriggerSource | 0 .. 3     | Line0 .. Line3                                |
// |               | 7          | Software                                      |
// |               | 13         | Source13: a name of this library's own, since |
// |               |            | no standard source matches it. A camera with  |
// |               |            | standard names refuses it (unless it has a    |
// |               |            | Source13 entry, as the simulated cameras do); |
// |               |            | one without gets its entry of value 13        |
// | ExposureMode  | 0          | Timed                                         |
// | ExposureAuto  | 0, 1, 2    | Off, Once, Continuous                         |
// | GainAuto      | 0, 1, 2    | Off, Once, Continuous                         |
// | PixelFormat   | PFNC codes | PFNC names (tevracamsdk/PixelFormats.h)       |
//
// PixelFormat values are PFNC codes, the same on every camera (the stream's
// leader carries them), so an entry of that code is the format whatever it is
// called (older cameras say RGB8Packed, YUV422Packed).
//
// Features outside this table have no vocabulary: their values are the
// camera's own integers, passed through.

#include <cstdint>
#include <vector>

#include "Provider.h"

namespace camsdk {

struct VocabularyWord {
    std::uint32_t value;
    const char* name;
};

struct Vocabulary {
    std::vector<VocabularyWord> words;
    bool universalValues = false;  // the values mean the same on every camera (PixelFormat)
};

// The vocabulary of an enumeration feature, or null when it has none.
const Vocabulary* vocabularyOf(const char* feature);

// The camera's entry, among those `info` offers now, for our `value` of
// `vocabulary` (null: the camera's own integers), or null when it has none.
// By the value's standard name; else, when the values are universal or the
// camera has none of the standard names, by the integer, never taking an entry
// that bears the standard name of another of our values.
const EnumEntry* entryFor(const FeatureInfo& info, const Vocabulary* vocabulary, std::uint32_t value);

// Our value for the camera's entry `current`, or false when it has none: the
// inverse of entryFor.
bool valueFor(const FeatureInfo& info, const Vocabulary& vocabulary, const EnumEntry& current, std::uint32_t& value);

// True when some entry of the camera carries one of the vocabulary's names.
bool hasStandardNames(const FeatureInfo& info, const Vocabulary& vocabulary);

}  // namespace camsdk
