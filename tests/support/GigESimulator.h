#pragma once

// Aravis's GigE Vision camera simulator, run inside this process on 127.0.0.1
// with our own device description (tests/aravis/data/tevra-gige-sim.xml). It
// answers discovery and control on the loopback interface and streams frames
// of a fixed pattern, the same as the simulated cameras' pattern:
//   Mono8: byte (x, y) = (x + 2y) mod 256
//   RGB8:  bytes R, G, B = x mod 256, y mod 256, (x + y) mod 256
// Only ever run inside a loopback-only network namespace (LoopbackNamespace.h).

#include <arv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tevratest {

constexpr const char* kSimulatorSerial = "GV01";  // Aravis's simulator's serial
constexpr const char* kSimulatorAddress = "127.0.0.1";

class GigESimulator {
public:
    GigESimulator() = default;
    // Not moved either: the simulator's thread calls back into this object.
    GigESimulator(const GigESimulator&) = delete;
    GigESimulator& operator=(const GigESimulator&) = delete;

    // Starts the simulator with `width` x `height` frames, free-running at
    // `framesPerSecond`. False (and a line on stderr) when it does not run.
    bool start(unsigned width, unsigned height, double framesPerSecond);
    // The same with another description: a GenICam file, or null for the one
    // Aravis ships with its simulator.
    bool start(unsigned width, unsigned height, double framesPerSecond, const char* genicamFile);

    ArvFakeCamera* camera() const;

    // What the pattern puts at (x, y) for `pixelFormat`, channel by channel
    // in memory order (1 byte for Mono8, R G B for RGB8).
    static void expectedPixel(std::uint32_t pixelFormat, unsigned x, unsigned y, std::uint8_t out[3]);

private:
    static void fill(ArvBuffer* buffer, void* self, guint32 exposureUs, guint32 gain, ArvPixelFormat format);

    // The last pattern rendered, reused while the geometry stays the same.
    std::vector<std::uint8_t> pattern;
    std::uint32_t patternFormat = 0;
    unsigned patternWidth = 0;
    unsigned patternHeight = 0;
    struct Unref {
        void operator()(ArvGvFakeCamera* camera) const { g_object_unref(camera); }
    };
    // Last, so that it goes first: its thread renders into the members above.
    std::unique_ptr<ArvGvFakeCamera, Unref> simulator;
};

}  // namespace tevratest
