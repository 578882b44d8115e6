#pragma once

// What a feature call means, the same for every provider: the front calls
// these after its state checks, and a provider only describes, reads and
// writes (Provider.h).
//
// Checks, in this order, each with its own status:
//   no feature of that name                               CAM_E_UNKNOWN_FEATURE
//   the feature is of another kind                        CAM_E_FEATURE_TYPE
//   locked while grabbing (kLockedWhileGrabbing), or the
//   camera does not take a write now (auto mode, RO)      CAM_E_NOT_WRITABLE
//   not an entry, outside the range, not finite           CAM_E_VALUE_NOT_ALLOWED
// then the device's own answer to the read or write.
//
// Enumerations are written and read in the library's vocabulary (Vocabulary.h):
// - write: the camera's entry of the value's standard name; when the camera has
//   none of the vocabulary's standard names at all, its entry of that integer
//   value; for PixelFormat, whose
//   values are PFNC codes on every camera, the entry of that code whatever
//   its name;
// - read: the inverse; an entry with no value of ours is CAM_E_ENTRY_UNMAPPED,
//   never a number that could be mistaken for one of ours.
// PixelFormat RGB8 on a camera without an RGB8 entry selects BGR8, else a Bayer
// 8-bit format (RG, GR, GB, BG), else YUV422_8 (then YUV422_8_UYVY), logged once
// per open at warning level; the frames then come in that format.
//
// Legacy names, resolved once per open (FeatureNames): ExposureTime <-
// ExposureTimeAbs; Gain <- GainAbs, else the integer GainRaw (a float is then
// rounded to the nearest value the integer takes, within its range and on its
// increment, and read back as a float); TriggerDelay <- TriggerDelayAbs. Float
// calls by the standard name reach the feature actually used.
//
// Selected features (FeatureSelectors.h): the trigger features address the
// frame-start trigger of TriggerSelector, Gain and GainAuto GainSelector All
// (else AnalogAll). A write of TriggerMode first turns every other trigger of
// the selector off, so that one trigger gives one frame and free-running is
// not held back by a trigger another program left on. A TriggerSource that
// takes no write while its trigger is on (not grabbing) is written with the
// trigger off for the moment, then on again.
//
// Nothing about what a camera offers is kept between calls: every call asks
// the camera whether the feature and the entry are available and writable now
// and what the range is now, since they move with other settings.
//
// Cameras without auto features: writing Off (0) to an absent ExposureAuto or
// GainAuto, or Timed (0) to an absent ExposureMode, succeeds; the camera only
// has that mode. Any other write to an absent feature is CAM_E_UNKNOWN_FEATURE.
// The same writes to such a feature that takes no write now (ExposureAuto
// offered only while the trigger is off) succeed when it holds that mode
// already; otherwise they are CAM_E_NOT_WRITABLE.

#include <cstdint>
#include <string>
#include <vector>

#include "Provider.h"

namespace camsdk {

// Names of a feature that the camera actually uses, chosen at open.
struct FeatureNames {
    struct Alias {
        std::string actual;    // empty: the standard name itself
        bool integer = false;  // the actual feature is an integer (GainRaw)
    };
    Alias exposureTime;
    Alias gain;
    Alias triggerDelay;
    bool colourFallbackLogged = false;
    std::string cameraName;     // as log lines name the camera
    std::string triggerChoice;  // what TriggerSelector addresses, as last logged
    std::string gainChoice;     // what GainSelector addresses, as last logged
};

// Resolves the legacy names of `device` and logs (debug) every alias, every
// enumeration written by integer for want of standard entry names, and what
// the selectors address.
// True for a feature that fixes the payload's geometry while `grabbing`: a
// stream's buffers are sized by it, so it stays as it is.
bool lockedWhileGrabbing(const char* name, bool grabbing);

FeatureNames resolveFeatureNames(Device& device, const std::string& cameraName);

// Whether `value` is the minimum of `info` plus a whole number of its
// increments, for any range a camera may report (no overflow, no NaN trap).
bool onIncrement(const FeatureInfo& info, std::int64_t value);

int setEnumFeature(Device& device, FeatureNames& names, const char* name, std::uint32_t value, bool grabbing);
int getEnumFeature(Device& device, FeatureNames& names, const char* name, std::uint32_t& value);
int setFloatFeature(Device& device, FeatureNames& names, const char* name, float value, bool grabbing);
int getFloatFeature(Device& device, FeatureNames& names, const char* name, floatValue& value);
int setIntFeature(Device& device, FeatureNames& names, const char* name, std::int64_t value, bool grabbing);
int getIntFeature(Device& device, FeatureNames& names, const char* name, std::int64_t& value);
int executeFeature(Device& device, FeatureNames& names, const char* name);
// The library's values of the entries offered now (MV_CC_GetEnumEntries).
int listEnumFeature(Device& device, FeatureNames& names, const char* name, std::vector<std::uint32_t>& values);

}  // namespace camsdk
