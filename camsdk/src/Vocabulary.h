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
// |               | 13         | (none: no standard source matches it, so it   |
// |               |            | is written as the integer 13, to a camera     |
// |               |            | that has an entry of that value)              |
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

namespace camsdk {

struct VocabularyWord {
    std::uint32_t value;
    const char* name;  // null: no standard name
};

struct Vocabulary {
    std::vector<VocabularyWord> words;
    bool universalValues = false;  // the values mean the same on every camera (PixelFormat)
};

// The vocabulary of an enumeration feature, or null when it has none.
const Vocabulary* vocabularyOf(const char* feature);

}  // namespace camsdk
