#pragma once

// One simulated camera as a transport front end (GigE Vision, USB3 Vision) sees
// it: the camera's own GenICam description over sparse register memory, and
// the frames that the description's settings ask for.
//
// The model knows nothing of any maker. It learns where the standard features
// live (Width, Height, PixelFormat, PayloadSize, AcquisitionStart/Stop, the
// frame-start trigger, ExposureTime, AcquisitionFrameRate) by evaluating the
// description with Aravis's GenICam parser over its own memory, and reacts to
// the host's writes there.
//
// Threads: a front end's control thread calls read/write/store while its
// stream thread waits in nextFrame; every member is safe to call from both.

#include "LineTriggers.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace camsim {

class CameraModel;

struct CameraOptions {
    std::string descriptionPath;  // GenICam file: .xml, or .zip holding one
    std::string seedPath;         // optional: "address=value" and "Feature=value" lines
    std::string serial;           // optional: replaces the description's own serial
    // optional: called once the description is loaded and before the seed is
    // applied, for the front end to store its own registers (bootstrap,
    // transport) so that seed lines can still change them.
    std::function<void(CameraModel&)> beforeSeed;
};

// Who the camera says it is: the description's own names unless overridden.
struct CameraIdentity {
    std::string vendor;
    std::string model;
    std::string serial;
    std::string version;
};

// One frame as the camera produced it.
struct Frame {
    std::uint64_t frameId = 0;      // 1, 2, ... after each acquisition start
    std::uint64_t timestampNs = 0;  // of the end of exposure
    std::uint32_t pixelFormat = 0;  // PFNC code
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t offsetX = 0;
    std::uint32_t offsetY = 0;
    std::vector<std::uint8_t> data;  // the image, PayloadSize bytes at most; capacity reused between frames
    bool hasChunks = false;          // chunk data follows the image in `data` (ChunkData.h)
};

// What a frame's chunks say of the frame itself, as the transport sends it.
struct ChunkStamp {
    std::uint64_t frameId = 0;
    std::uint64_t timestampTicks = 0;
    bool bigEndianTags = true;  // GigE Vision; USB3 Vision's are little-endian
};

class CameraModel {
public:
    virtual ~CameraModel() = default;

    // Null with a one-line reason in `error` when the description or the seed
    // cannot be loaded, or the description lacks Width, Height or PixelFormat.
    static std::unique_ptr<CameraModel> load(const CameraOptions& options, std::string& error);

    virtual const CameraIdentity& identity() const = 0;

    // The description as it is served to the host (the file's bytes, XML or
    // zip) and the file name it is served under.
    virtual const std::vector<std::uint8_t>& descriptionFile() const = 0;
    virtual const std::string& descriptionFileName() const = 0;

    // The host's access to register memory. Bytes never written read as 0.
    // A write may start or stop acquisition or fire a software trigger.
    virtual void read(std::uint64_t address, void* out, std::size_t length) const = 0;
    virtual void write(std::uint64_t address, const void* data, std::size_t length) = 0;

    // The front end's own writes (bootstrap and transport registers, the
    // description's bytes): stored without any reaction.
    virtual void store(std::uint64_t address, const void* data, std::size_t length) = 0;

    // The lowest address at or above `from`, aligned to `alignment`, where
    // `length` bytes touch no register the description uses.
    virtual std::uint64_t freeAddress(std::uint64_t from, std::size_t length, std::size_t alignment) const = 0;

    // Waits for the next frame the settings ask for (the camera's rate when
    // free-running, one per software trigger when triggered) up to `timeout`.
    // False on time-out; while acquisition is stopped it waits the same way
    // (for a start and a frame), so a caller's loop does not spin.
    virtual bool nextFrame(Frame& out, std::chrono::milliseconds timeout) = 0;

    virtual bool acquiring() const = 0;

    // Appends the chunk data the host enabled to a frame from nextFrame
    // (ChunkData.h); false, and the frame left alone, when there is none or
    // it would not fit the PayloadSize the host reads.
    virtual bool appendChunks(Frame& /*frame*/, const ChunkStamp& /*stamp*/) { return false; }

    // The device clock in nanoseconds since power-on (or since the last
    // resetClock), as frames are stamped by it. A model without a clock
    // reads 0.
    virtual std::uint64_t clockNs() const { return 0; }
    virtual void resetClock() {}

    // An electrical level change of input line `line` at `at` (which may lie
    // in the future), as a trigger cable would make it; what it fires follows
    // the description's trigger and line settings.
    virtual void scheduleLine(int /*line*/, bool /*high*/, std::chrono::steady_clock::time_point /*at*/) {}
    // Frame-start triggers from lines, and those the camera missed.
    virtual IoCounters ioCounters() const { return {}; }

    // Acquisition stops as if the host had written AcquisitionStop (the front
    // end lost its controller, say).
    virtual void stopAcquisition() = 0;
};

}  // namespace camsim
