#pragma once

// The zoo: real cameras' own GenICam descriptions (tests/cameras/*.xml),
// served by tevra-camsim with their seed files (tests/cameras/*.seed), and
// what each of them can and cannot do as the host sees it. Each property is
// checked as a property of that camera: a camera without Line0 is expected to
// refuse Line0, never skipped.

#include <ostream>

namespace tevratest {

enum class Colour {
    None,  // a monochrome camera: RGB8 is refused and the frames stay Mono8
    Rgb8,  // an RGB entry (RGB8 or RGB8Packed, PFNC 0x02180014): CV_8UC3 frames
};

enum class Transport {
    GigE,  // tevra-camsim --gige on a loopback address (ZooCamsim.h)
    Usb3,  // tevra-camsim --usb3 behind the test libusb (Usb3Simulator.h)
};

struct ZooCamera {
    const char* name;    // the description's base name in tests/cameras
    const char* serial;  // what the simulator reports
    Colour colour;
    bool hasLine0;            // TriggerSource has an entry Line0
    int largestDelayMs;       // the longest whole-millisecond TriggerDelay in its range
    float longestExposureUs;  // the top of its exposure range, in microseconds
    float gain;               // a gain in range that the camera holds exactly enough
    float gainTolerance;      // the gain's resolution near `gain`
    const char* differences;  // what the host meets on it, printed with a failure
    Transport transport = Transport::GigE;
};

inline void PrintTo(const ZooCamera& camera, std::ostream* out) {
    *out << camera.name << " (" << camera.differences << ")";
}

// The GigE Vision cameras of the zoo, each as its seed file describes it.
inline const ZooCamera kGigECameras[] = {
    {"Basler-acA1300-60gm", "ZOOACA1300", Colour::None, false, 1000, 1e6f, 6.0f, 0.01f,
     "generic description; ExposureTimeAbs, GainRaw under GainSelector AnalogAll, "
     "TriggerDelayAbs, AcquisitionFrameRateAbs; Line1 first; monochrome"},
    {"Basler-a2A2600-20gmBAS", "ZOOA2A2600", Colour::None, false, 10, 1e7f, 6.0f, 0.01f,
     "registers from 0x10000000; TriggerDelay 0..10000 us; Line1 first; monochrome"},
    {"FLIR-BFS-PGE-23S6C", "ZOOBFSPGE", Colour::Rgb8, true, 65, 3e7f, 6.0f, 0.01f,
     "feature blocks far beyond 64 KiB; integer exposure and gain registers; RGB8Packed"},
    {"PGR_Flea3_GE_28S4C", "ZOOFLEA3GE", Colour::Rgb8, true, 500, 4e6f, 6.0f, 0.01f,
     "IIDC inquiry registers; TriggerSelector ExposureStart only, read-only; RGB8Packed"},
    {"PGR_GS3_PGE_23S6C", "ZOOGS3PGE", Colour::Rgb8, true, 500, 4e6f, 6.0f, 0.01f,
     "IIDC inquiry registers; software trigger available only when on with source Software; RGB8Packed"},
};

// The USB3 Vision cameras of the zoo, each as its seed file describes it.
inline const ZooCamera kUsb3Cameras[] = {
    {"PGR_GS3_U3_51S5C", "U3GS351", Colour::Rgb8, true, 500, 4e6f, 6.0f, 0.01f,
     "IIDC inquiry registers under a 48-bit base; SBRM at 0x200000; RGB8 beside BayerRG8", Transport::Usb3},
    {"FLIR_FL3_U3_13S2C", "U3FL313", Colour::Rgb8, true, 500, 4e6f, 6.0f, 0.01f,
     "IIDC inquiry registers; SBRM at 0x200000; RGB8 beside BayerRG8", Transport::Usb3},
    {"FLIR-BFS-U3-161S7M", "U3BFS161", Colour::None, true, 65, 3e7f, 6.0f, 0.01f,
     "SFNC registers; integer exposure and gain registers; monochrome", Transport::Usb3},
};

}  // namespace tevratest
