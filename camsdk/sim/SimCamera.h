#pragma once

// One simulated camera: what it is (type, serial, size, rate, pixel formats),
// the settings it holds across opens until the camera list is replaced (its
// "power-off"), whether a handle has it, and its stream while grabbing. Every
// member function locks the camera's own mutex, so the device of the handle
// that has it, line triggers and injected frames from other threads, and the
// counters meet only here.
//
// The camera is opened by claim() and driven by the SimDevice of that handle
// (SimProvider.cpp) alone, in the call order the front enforces; release()
// ends its stream, lent buffers included: a frameOut still held by the host is
// dangling afterwards.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ExclusiveClaim.h"
#include "FrameIds.h"
#include "Provider.h"
#include "SimCameraList.h"
#include "SimFeatures.h"
#include "tevracamsdk/RawFrame.h"

namespace camsdk::sim {

constexpr std::size_t kPoolSize = 4;                     // buffers per stream
constexpr int kDefaultOptimalPacketSize = 1500;          // bytes, a plain Ethernet MTU
constexpr std::uint64_t kMaxInjectedBytes = 1ull << 30;  // 1 GiB per injected buffer
constexpr const char* kVendor = "Tevra";
constexpr const char* kFirmwareVersion = "sim-1";

using Clock = std::chrono::steady_clock;

// A buffer in the host's hands: a slot of the pool, or an injected frame's own bytes.
struct LentBuffer {
    std::uint64_t id = 0;
    int slot = -1;                             // pool slot, -1 for an injected frame
    std::unique_ptr<std::uint8_t[]> ownBytes;  // injected frames only; null for a null buffer
    frameInfoOut info;                         // taken when lent (SimFrameInfo.cpp)
};

// The stream of a grabbing camera, fixed at startStream.
struct Stream {
    std::uint32_t pixelType = CAM_PIXEL_MONO8;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::size_t frameBytes = 0;
    std::vector<std::uint8_t> pattern;            // the frame every buffer receives
    std::vector<std::vector<std::uint8_t>> pool;  // kPoolSize buffers of frameBytes
    std::vector<bool> slotLent;
    std::vector<LentBuffer> lent;
    std::uint32_t nextFrameNumber = 1;
    std::vector<std::uint64_t> pendingTriggers;  // per trigger (Features::triggerCount)
    bool acquisitionStarted = false;             // an AcquisitionStart trigger fired
    Clock::duration period{};                    // 0: a frame whenever asked (fps 0)
    Clock::time_point nextDue;                   // free-running: when the next frame is ready
    FrameIdTracker ids;                          // of the frames lent, injected ones included
};

// A frame queued by injectFrame.
struct InjectedFrame {
    camtest::RawFrame header;
    std::uint64_t length = 0;               // frameLength as reported
    std::unique_ptr<std::uint8_t[]> bytes;  // null for a null buffer; the buffer starts at header.bufferOffset
};

class SimCamera {
public:
    SimCamera(std::uint32_t deviceKey, const CameraConfig& config);
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    std::uint32_t deviceKey() const { return key; }
    const CameraConfig& config() const { return description; }
    DeviceInfo info() const;

    // Unplugged (setLost): a device open on it is lost.
    bool isLost() const { return unplugged.load(); }

    // Access (SimCamera.cpp). claim is false when a handle has the camera already.
    bool claim();
    void release();
    std::size_t buffersLent() const;

    // Features (SimCamera.cpp).
    int describe(const char* name, FeatureInfo& info) const;
    int readEnum(const char* name, EnumEntry& current) const;
    int writeEnum(const char* name, const EnumEntry& entry);
    int readFloat(const char* name, double& value) const;
    int writeFloat(const char* name, double value);
    int readInt(const char* name, std::int64_t& value) const;
    int writeInt(const char* name, std::int64_t value);
    int execute(const char* name);
    int readBool(const char* name, bool& value) const;
    int writeBool(const char* name, bool value);
    int readString(const char* name, std::string& value) const;
    int writeString(const char* name, const std::string& value);
    int listNodes(std::vector<NodeInfo>& out) const;
    int describeNode(const char* name, NodeInfo& info) const;
    int optimalPacketSize() const;

    // Frames (SimStream.cpp).
    int startStream();
    void stopStream();
    // With `info`, the lent frame's information too (SimFrameInfo.cpp).
    int fetchFrame(frameOut& frame, unsigned timeoutMs, frameInfoOut* info = nullptr);
    int returnFrame(const frameOut& frame);

    // Frame information (SimFrameInfo.cpp).
    int frameInfo(const frameOut& frame, frameInfoOut& info) const;
    static void copyInfo(const LentBuffer& lent, frameInfoOut& info);

    // Test control (tests/control/SimCameraControl.cpp, built into the
    // test-control library only): what a test does to the camera from outside.
    void setLost(bool lost);
    void setOptimalPacketSize(int size);
    bool featureValue(const std::string& name, double& value) const;
    int fireLineTrigger(unsigned line);
    int injectFrame(const camtest::RawFrame& frame);
    void setSelectors(const Selectors& selectors);
    // An entry written or read by name as the camera itself takes it, past
    // every convention of the library's front: what another program leaves.
    int writeEntry(const std::string& feature, const std::string& entry);
    int readEntry(const std::string& feature, std::string& entry) const;

private:
    bool grabbing() const { return stream != nullptr; }
    // A trigger from `source` while grabbing: counted for each trigger that is
    // on with that source, or for the selected trigger alone (TriggerSoftware,
    // which fires the trigger TriggerSelector holds).
    void trigger(std::uint32_t source, bool selectedOnly = false);
    // Whether the triggers that are on let the next frame go; consumes one
    // pending trigger of each per-frame trigger when they do. Caller holds `mutex`.
    bool triggeredFrameReady();
    bool anyTriggerOn() const;
    // A lent frame from the head of `injected`. Caller holds `mutex`.
    void lendInjected(frameOut& frame);
    // A lent frame from pool slot `slot`. Caller holds `mutex`.
    void lendFromPool(int slot, frameOut& frame);
    // Fills lent.info for a frame of id `frameId` lent now: the ids, the
    // device clock, the host's clocks and the chunks that are on. Caller holds `mutex`.
    void describeFrame(LentBuffer& lent, std::uint64_t frameId);
    // The device clock: ticks since the camera's power-on, at its tick frequency.
    std::int64_t tickFrequency() const;
    std::uint64_t deviceTicks(Clock::time_point at) const;

    const std::uint32_t key;
    const CameraConfig description;

    mutable std::mutex mutex;
    std::condition_variable frameArrived;  // a trigger or an injected frame
    ExclusiveClaim access;
    std::atomic<bool> unplugged{false};
    Features features;
    int optimalPacket = kDefaultOptimalPacketSize;
    std::unique_ptr<Stream> stream;                      // while grabbing
    std::deque<InjectedFrame> injected;                  // lent before any simulated frame
    std::uint64_t nextBufferId = 1;                      // never reused, so a stale bufferId is unknown
    const Clock::time_point powerOnTime = Clock::now();  // the device clock's 0
};

}  // namespace camsdk::sim
