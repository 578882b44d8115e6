#pragma once

// The camera model: a description over sparse memory, the host's writes
// recognised by the registers the description's own commands write, and
// frames of the simulated cameras' patterns at the rate the settings ask.

#include "CameraModel.h"
#include "ChunkData.h"
#include "Description.h"
#include "LineTriggers.h"
#include "SparseMemory.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace camsim {

// The register write a command makes, learnt by executing it through the
// description over a recording port.
struct CommandWrite {
    bool known = false;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool matches(std::uint64_t at, const void* data, std::size_t length) const;
};

// What the description's settings ask of the next frames.
struct FrameSettings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t offsetX = 0;
    std::uint32_t offsetY = 0;
    std::uint32_t pixelFormat = 0;
    std::size_t bytes = 0;     // of one frame
    bool patterned = false;    // the format has a pattern; otherwise zeros
    double periodSeconds = 0;  // between free-running frames
    bool triggered = false;    // frame-start trigger on
    bool softwareTrigger = false;
    std::int64_t frameLimit = 0;   // frames per acquisition; 0: no limit
    IoConfig io;                   // triggers and lines
    ChunkLayout chunks;            // the chunk data the host enabled
    std::int64_t payloadRoom = 0;  // PayloadSize as the host reads it; 0: unknown
};

class SimulatedCamera final : public CameraModel, private RegisterPort {
public:
    bool load(const CameraOptions& options, std::string& error);

    const CameraIdentity& identity() const override { return who; }
    const std::vector<std::uint8_t>& descriptionFile() const override { return file.bytes; }
    const std::string& descriptionFileName() const override { return file.name; }
    void read(std::uint64_t address, void* out, std::size_t length) const override;
    void write(std::uint64_t address, const void* data, std::size_t length) override;
    void store(std::uint64_t address, const void* data, std::size_t length) override;
    std::uint64_t freeAddress(std::uint64_t from, std::size_t length, std::size_t alignment) const override;
    bool nextFrame(Frame& out, std::chrono::milliseconds timeout) override;
    bool acquiring() const override;
    bool appendChunks(Frame& frame, const ChunkStamp& stamp) override;
    std::uint64_t clockNs() const override;
    void resetClock() override;
    void stopAcquisition() override;
    void scheduleLine(int line, bool high, std::chrono::steady_clock::time_point at) override;
    IoCounters ioCounters() const override;

    // What the model learnt, for tests.
    const CommandWrite& acquisitionStartWrite() const { return startWrite; }
    const CommandWrite& acquisitionStopWrite() const { return stopWrite; }
    const CommandWrite& softwareTriggerWrite() const { return triggerWrite; }
    FrameSettings currentSettings();

private:
    void readPort(std::uint64_t address, void* out, std::size_t length) override;
    void writePort(std::uint64_t address, const void* data, std::size_t length) override;

    void readIdentity(const std::string& serialOverride);
    bool applySeed(const std::string& path, std::string& error);
    void offerStandardFeatures();
    void applyStartupDefaults();
    CommandWrite learnCommand(const std::string& name, bool atFrameStart);
    // Runs `body` with TriggerSelector on FrameStart, when the description has
    // both, and puts the host's selection back after.
    template <typename Body>
    void atFrameStartTrigger(Body body);
    FrameSettings evaluate();
    // Also notes in `settings` the PayloadSize a host reads.
    void updatePayloadSize(FrameSettings& settings);
    void applySettings();
    void learnLineStatusRanges();
    bool readsLineStatus(std::uint64_t address, std::size_t length) const;

    mutable std::mutex lock;
    std::condition_variable changed;
    DescriptionFile file;
    std::unique_ptr<Description> description;
    std::unique_ptr<ChunkData> chunks;  // null: the description has no chunks
    bool chunksTooLarge = false;        // said once
    SparseMemory memory;
    std::vector<RegisterRange> usedRanges;
    CameraIdentity who;

    bool recording = false;
    std::vector<RegisterRange>* noting = nullptr;  // while set, every write's range is added
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> recorded;
    CommandWrite startWrite;
    CommandWrite stopWrite;
    CommandWrite triggerWrite;

    bool running = false;
    FrameSettings settings;
    std::uint64_t framesMade = 0;
    std::uint64_t pendingTriggers = 0;
    LineTriggers lines;
    std::vector<RegisterRange> lineStatusRanges;  // registers that LineStatus and LineStatusAll write
    std::chrono::steady_clock::time_point nextDue;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();  // guarded by lock
};

}  // namespace camsim
