#pragma once

// One simulated camera: what it is (type, serial, size, rate), the settings it
// holds across handles until the camera list is replaced (its "power-off"), who
// has it open, and its stream while grabbing. Every member function locks the
// camera's own mutex, so sessions on different threads, line triggers and
// injected frames from yet other threads meet only here.
//
// States, per session (the session id names the handle):
//
//   Closed --open--> Open --startGrabbing--> Grabbing
//     ^               |  ^                     |
//     +----close------+  +----stopGrabbing-----+   (close from Grabbing stops first)
//
// | Operation                      | Closed           | Open              | Grabbing           |
// |--------------------------------|------------------|-------------------|--------------------|
// | open                           | OK, or           | CALL_ORDER        | CALL_ORDER         |
// |                                | ACCESS_DENIED if |                   |                    |
// |                                | another has it   |                   |                    |
// | close                          | CALL_ORDER       | OK -> Closed      | OK -> Closed       |
// | startGrabbing                  | CALL_ORDER       | OK -> Grabbing    | CALL_ORDER         |
// | stopGrabbing                   | CALL_ORDER       | CALL_ORDER        | OK -> Open         |
// | getImageBuffer, freeImageBuffer| CALL_ORDER       | CALL_ORDER        | see SimStream.cpp  |
// | features, optimalPacketSize    | CALL_ORDER       | see SimFeatures.h | PixelFormat and    |
// |                                |                  |                   | GevSCPSPacketSize  |
// |                                |                  |                   | locked             |
//
// Leaving Grabbing (stop, close, session destroyed) frees the stream's buffers,
// lent ones included: a frameOut still held by the host is dangling afterwards.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Provider.h"
#include "SimFeatures.h"
#include "SimCameraList.h"
#include "tevracamsdk/TestControl.h"

namespace camsdk::sim {

constexpr std::size_t kPoolSize = 4;                          // buffers per stream
constexpr int kDefaultOptimalPacketSize = 1500;               // bytes, a plain Ethernet MTU
constexpr std::uint64_t kMaxInjectedBytes = 1ull << 30;       // 1 GiB per injected buffer
constexpr const char* kVendor = "Tevra";

using Clock = std::chrono::steady_clock;

// 0 is never a session id.
using SessionId = std::uint64_t;

// A buffer in the host's hands: a slot of the pool, or an injected frame's own bytes.
struct LentBuffer {
    std::uint64_t id = 0;
    int slot = -1;                            // pool slot, -1 for an injected frame
    std::unique_ptr<std::uint8_t[]> ownBytes;  // injected frames only; null for a null buffer
};

// The stream of a grabbing camera, fixed at startGrabbing.
struct Stream {
    std::uint32_t pixelType = CAM_PIXEL_MONO8;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::size_t frameBytes = 0;
    std::vector<std::uint8_t> pattern;             // the frame every buffer receives
    std::vector<std::vector<std::uint8_t>> pool;   // kPoolSize buffers of frameBytes
    std::vector<bool> slotLent;
    std::vector<LentBuffer> lent;
    std::uint32_t nextFrameNumber = 1;
    std::uint64_t pendingTriggers = 0;
    Clock::duration period{};                      // 0: a frame whenever asked (fps 0)
    Clock::time_point nextDue;                     // free-running: when the next frame is ready
};

// A frame queued by camtest::injectFrame.
struct InjectedFrame {
    camtest::RawFrame header;
    std::uint64_t length = 0;                 // frameLength as reported
    std::unique_ptr<std::uint8_t[]> bytes;    // null for a null buffer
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

    // Access (SimCamera.cpp).
    int open(SessionId session, unsigned accessMode);
    int close(SessionId session);
    void release(SessionId session);  // the session is going away: close if it has the camera
    bool isOpenBy(SessionId session) const;
    std::size_t buffersLentTo(SessionId session) const;

    // Features (SimCamera.cpp).
    int setEnum(SessionId session, const char* name, std::uint32_t value);
    int getEnum(SessionId session, const char* name, std::uint32_t& value);
    int setFloat(SessionId session, const char* name, float value);
    int getFloat(SessionId session, const char* name, floatValue& value);
    int setInt(SessionId session, const char* name, std::int64_t value);
    int getInt(SessionId session, const char* name, std::int64_t& value);
    int executeCommand(SessionId session, const char* name);
    int optimalPacketSize(SessionId session);
    void setOptimalPacketSize(int size);
    bool featureValue(const std::string& name, double& value) const;

    // Frames (SimStream.cpp).
    int startGrabbing(SessionId session);
    int stopGrabbing(SessionId session);
    int getImageBuffer(SessionId session, frameOut& frame, unsigned timeoutMs);
    int freeImageBuffer(SessionId session, const frameOut& frame);
    int fireLineTrigger(unsigned line);
    int injectFrame(const camtest::RawFrame& frame);

private:
    bool ownedBy(SessionId session) const { return session != 0 && owner == session; }
    bool grabbing() const { return stream != nullptr; }
    // A trigger from `source` while grabbing: counted when it is the selected one.
    void trigger(std::uint32_t source);
    // Drops the stream and every buffer it lent. Caller holds `mutex`.
    void endStream();

    const std::uint32_t key;
    const CameraConfig description;

    mutable std::mutex mutex;
    std::condition_variable frameArrived;  // a trigger or an injected frame
    SessionId owner = 0;
    Features features;
    int optimalPacket = kDefaultOptimalPacketSize;
    std::unique_ptr<Stream> stream;           // while grabbing
    std::deque<InjectedFrame> injected;       // lent before any simulated frame
    std::uint64_t nextBufferId = 1;           // never reused, so a stale bufferId is unknown
};

}  // namespace camsdk::sim
