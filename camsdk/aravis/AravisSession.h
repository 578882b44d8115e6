#pragma once

// One handle on an Aravis camera. States, as the simulated cameras have them:
//
//   Closed --open--> Open --startGrabbing--> Grabbing
//     ^               |  ^                     |
//     +----close------+  +----stopGrabbing-----+   (close from Grabbing stops first)
//
// | Operation                       | Closed            | Open          | Grabbing                  |
// |---------------------------------|-------------------|---------------|---------------------------|
// | open                            | OK, ACCESS_DENIED | CALL_ORDER    | CALL_ORDER                |
// |                                 | if another has it |               |                           |
// | close                           | CALL_ORDER        | OK -> Closed  | OK -> Closed              |
// | startGrabbing                   | CALL_ORDER        | OK -> Grabbing| CALL_ORDER                |
// | stopGrabbing                    | CALL_ORDER        | CALL_ORDER    | OK (or the camera's       |
// |                                 |                   |               | refusal) -> Open          |
// | getImageBuffer, freeImageBuffer | CALL_ORDER        | CALL_ORDER    | AravisStream.cpp          |
// | features                        | CALL_ORDER        | AravisFeatures| the payload's geometry    |
// |                                 |                   |               | (kLockedWhileGrabbing)    |
// |                                 |                   |               | NOT_WRITABLE              |
// | optimalPacketSize               | CALL_ORDER        | negotiated    | current packet size       |
//
// "Another has it" is another handle of this process, or, for GigE Vision,
// another application holding the camera's control channel.
// Leaving Grabbing frees the stream's buffers, lent ones included.

#include <arv.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "AravisDevices.h"
#include "AravisStream.h"
#include "GObjectRef.h"
#include "Provider.h"

namespace camsdk::aravis {

class AravisSession final : public Session {
public:
    explicit AravisSession(std::shared_ptr<AravisDevice> device);
    ~AravisSession() override;
    AravisSession(const AravisSession&) = delete;
    AravisSession& operator=(const AravisSession&) = delete;

    int open(unsigned accessMode) override;
    int close() override;
    int startGrabbing() override;
    int stopGrabbing() override;
    int getImageBuffer(frameOut& frame, unsigned timeoutMs) override;
    int freeImageBuffer(frameOut& frame) override;

    int setEnumValue(const char* name, std::uint32_t value) override;
    int getEnumValue(const char* name, std::uint32_t& value) override;
    int setFloatValue(const char* name, float value) override;
    int getFloatValue(const char* name, floatValue& value) override;
    int setIntValue(const char* name, std::int64_t value) override;
    int getIntValue(const char* name, std::int64_t& value) override;
    int executeCommand(const char* name) override;

    int optimalPacketSize() override;

    bool isOpen() const override { return opened.load(); }
    std::size_t buffersLent() const override;

private:
    ArvDevice* device() const { return arv_camera_get_device(camera.get()); }
    // The status of a write to `name` now, before the feature itself is asked.
    int writeGate(const char* name) const;
    // Ends the stream (if any); returns the camera's answer to the stop.
    int endStream();
    void release();

    const std::shared_ptr<AravisDevice> entry;
    GObjectRef<ArvCamera> camera;       // while open
    std::unique_ptr<AravisStream> stream;  // while grabbing
    mutable std::mutex streamMutex;     // guards `stream` against the counters' readers
    std::atomic<bool> opened{false};
};

}  // namespace camsdk::aravis
