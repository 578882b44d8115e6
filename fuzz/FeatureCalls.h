#pragma once

// The extension calls of features by name (TevraCameraExtensions.h) with
// names and values from the input, shared by the fuzzers that drive a camera
// object: the camera's own names (as listFeatures gave them), standard ones
// and any text; values in every spelling, NaN and infinities included.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "TevraCameraExtensions.h"

namespace featurecalls {

using fuzzsupport::require;

// Floats a host may pass: the edges of the type, NaN, infinities, then any.
inline float hostFloat(FuzzedDataProvider& in) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kFloats[] = {0.f,
                                 -0.f,
                                 1.f,
                                 -1.f,
                                 15.f,
                                 1000.f,
                                 5000.f,
                                 1e6f,
                                 1e30f,
                                 -1e30f,
                                 kInf,
                                 -kInf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 3.4e38f,
                                 1e-45f,
                                 24.f,
                                 48.f};
    if (in.ConsumeBool()) return kFloats[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFloats) - 1)];
    return in.ConsumeFloatingPoint<float>();
}

// Feature names: the camera's own (as listFeatures gave them), standard ones,
// and any text.
inline std::string featureName(FuzzedDataProvider& in, const std::vector<std::string>& listed) {
    static const char* const kNames[] = {
        "Width",           "Height",          "PixelFormat",  "ExposureTime",    "Gain", "GainAuto", "TriggerMode",
        "TriggerSource",   "TriggerSoftware", "DeviceUserID", "ChunkModeActive", "Root", "",         "Width ",
        "AcquisitionStart"};
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            if (!listed.empty()) return listed[in.ConsumeIntegralInRange<std::size_t>(0, listed.size() - 1)];
            [[fallthrough]];
        case 1: return kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
        default: return in.ConsumeRandomLengthString(40);
    }
}

// Text a host may hand a setter: numbers in every spelling, booleans, entries,
// and any bytes.
inline std::string featureText(FuzzedDataProvider& in) {
    static const char* const kTexts[] = {"0",
                                         "1",
                                         "-1",
                                         "16",
                                         "640",
                                         "1e3",
                                         "nan",
                                         "inf",
                                         "-inf",
                                         "1e999",
                                         "0x10",
                                         " 8",
                                         "8 ",
                                         "true",
                                         "false",
                                         "on",
                                         "Off",
                                         "On",
                                         "Mono8",
                                         "RGB8",
                                         "Software",
                                         "",
                                         "9223372036854775808"};
    if (in.ConsumeBool()) return kTexts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTexts) - 1)];
    return in.ConsumeRandomLengthString(40);
}

inline Status featureCall(FuzzedDataProvider& in, TevraCamera& camera, std::vector<std::string>& listed) {
    // What a host passes is a C string: up to the first NUL.
    const std::string name = featureName(in, listed).c_str();
    Status status = TevraCamera::OK;
    switch (in.ConsumeIntegralInRange<int>(0, 18)) {
        case 0: {
            std::vector<tevra::FeatureInfo> features;
            status = tevra::listFeatures(camera, features);
            if (status == TevraCamera::OK) {
                listed.clear();
                for (const auto& feature : features) listed.push_back(feature.name);
            }
            break;
        }
        case 1: {
            tevra::FeatureInfo info;
            status = tevra::getFeatureInfo(camera, name.c_str(), info);
            if (status == TevraCamera::OK) require(info.name == name, "the information of the feature asked for");
            break;
        }
        case 2: {
            tevra::FeatureRange range;
            status = tevra::getFeatureRange(camera, name.c_str(), range);
            if (status == TevraCamera::OK) require(range.intIncrement >= 1, "an increment of at least 1");
            break;
        }
        case 3: {
            std::string value;
            status = tevra::getFeature(camera, name.c_str(), value);
            // What getFeature writes, setFeature reads back as the same.
            if (status == TevraCamera::OK && in.ConsumeBool()) {
                const Status again = tevra::setFeature(camera, name.c_str(), value.c_str());
                std::string after;
                if (again == TevraCamera::OK && tevra::getFeature(camera, name.c_str(), after) == TevraCamera::OK) {
                    require(after == value, "a feature's text written back reads the same");
                }
            }
            break;
        }
        case 4: status = tevra::setFeature(camera, name.c_str(), featureText(in).c_str()); break;
        case 5: {
            std::int64_t value = 0;
            status = tevra::getIntFeature(camera, name.c_str(), value);
            break;
        }
        case 6: status = tevra::setIntFeature(camera, name.c_str(), in.ConsumeIntegral<std::int64_t>()); break;
        case 7: {
            double value = 0;
            status = tevra::getFloatFeature(camera, name.c_str(), value);
            break;
        }
        case 8: status = tevra::setFloatFeature(camera, name.c_str(), static_cast<double>(hostFloat(in))); break;
        case 9: {
            bool value = false;
            status = tevra::getBoolFeature(camera, name.c_str(), value);
            break;
        }
        case 10: status = tevra::setBoolFeature(camera, name.c_str(), in.ConsumeBool()); break;
        case 11: {
            std::string entry;
            status = tevra::getEnumFeature(camera, name.c_str(), entry);
            break;
        }
        case 12: status = tevra::setEnumFeature(camera, name.c_str(), featureText(in).c_str()); break;
        case 13: {
            std::string value;
            status = tevra::getStringFeature(camera, name.c_str(), value);
            break;
        }
        case 14: status = tevra::setStringFeature(camera, name.c_str(), featureText(in).c_str()); break;
        case 15: status = tevra::executeCommand(camera, name.c_str()); break;
        case 16: {
            std::vector<tevra::CameraDescription> cameras;
            status = tevra::describeCameras(camera, cameras);
            if (status == TevraCamera::OK) require(!cameras.empty(), "cameras described when some are listed");
            break;
        }
        case 17: (void)tevra::lastRefusal(camera); break;
        default: {
            // Without discovery: any text as an address (the cameras of the
            // fuzzers have none, so nothing opens).
            const std::string address = in.ConsumeRandomLengthString(24);
            status = tevra::openAddress(camera, address.c_str());
            require(status != TevraCamera::OK, "no camera at an address");
            break;
        }
    }
    return status;
}

}  // namespace featurecalls
