#pragma once

// GenICam names of the features the camera object writes and reads.

namespace tevra {

constexpr const char* kTriggerModeFeature = "TriggerMode";
constexpr const char* kTriggerSourceFeature = "TriggerSource";
constexpr const char* kPixelFormatFeature = "PixelFormat";
constexpr const char* kTriggerSoftwareCommand = "TriggerSoftware";
constexpr const char* kExposureModeFeature = "ExposureMode";
constexpr const char* kExposureAutoFeature = "ExposureAuto";
constexpr const char* kExposureTimeFeature = "ExposureTime";
constexpr const char* kTriggerDelayFeature = "TriggerDelay";
constexpr const char* kGainAutoFeature = "GainAuto";
constexpr const char* kGainFeature = "Gain";
constexpr const char* kPacketSizeFeature = "GevSCPSPacketSize";

}  // namespace tevra
