#pragma once

// Features that a camera keeps once per entry of a selector (SFNC): the
// trigger features under TriggerSelector, the gain under GainSelector. Before
// every access to such a feature the front puts its selector on the entry the
// library means, asking the camera each time what it offers now:
//
// | Features                               | Selector        | Entry, first offered |
// |----------------------------------------|-----------------|----------------------|
// | TriggerMode, TriggerSource,            | TriggerSelector | FrameStart,          |
// | TriggerSoftware, TriggerDelay(Abs),    |                 | FrameBurstStart,     |
// | TriggerActivation                      |                 | AcquisitionStart,    |
// |                                        |                 | ExposureStart        |
// | Gain (GainAbs, GainRaw), GainAuto      | GainSelector    | All, AnalogAll       |
//
// A selector that is absent, read-only, or offers none of these entries now is
// left as it is: the camera then has one trigger (or gain), or decides itself.
// The selector is left on the chosen entry, as a host reading it afterwards
// expects. The choice is logged (debug) at open, and again if it changes.

#include <functional>

#include "FeatureAccess.h"

namespace camsdk {

// Puts the selector of feature `name`, if it has one, on the library's entry.
// CAM_OK, or the camera's refusal of the selection (the feature is then not
// touched: it would reach another trigger or gain).
int selectFor(Device& device, FeatureNames& names, const char* name);

// Turns TriggerMode Off under every other entry of TriggerSelector (those
// offered now), then selects the frame-start trigger again, so that nothing
// another program left on gates or doubles the frames. A trigger that refuses
// is logged and skipped. CAM_OK, or the refusal of the final selection.
int turnOtherTriggersOff(Device& device, FeatureNames& names);

// turnOtherTriggersOff as acquisition starts: the frame-start trigger's own
// TriggerMode is put back if turning the others off changed it (cameras whose
// selector entries share one trigger register).
int turnOtherTriggersOffAtStart(Device& device, FeatureNames& names);

// Runs `write` (a TriggerSource write that `refused` with CAM_E_NOT_WRITABLE)
// again with the frame-start trigger turned off for the moment, as cameras
// that take a new source only while their trigger is off need, then turns
// the trigger on again. `refused` when the trigger is not on or cannot be
// turned off; else the write's status, or the refusal to turn it on again.
int withTriggerOff(Device& device, FeatureNames& names, int refused, const std::function<int()>& write);

// True for the features under TriggerSelector.
bool isTriggerFeature(const char* name);

// Logs (debug) which entries the selectors address on this camera; at open.
void logSelectorChoices(Device& device, FeatureNames& names);

}  // namespace camsdk
