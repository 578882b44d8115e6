#pragma once

// The stream of a grabbing Aravis camera: a fixed pool of Aravis buffers, the
// frames lent out of it, and the acquisition that fills it.

#include <arv.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "AravisLiveness.h"
#include "FrameCheck.h"
#include "FrameIds.h"
#include "GObjectRef.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::aravis {

// The pool of buffers per stream follows the stream (StreamPool.h).
constexpr std::uint64_t kMaxPayloadBytes = 1ull << 30;  // 1 GiB, far above any camera's frame
constexpr int kGigESocketBufferBytes = 16 << 20;        // 16 MiB receive buffer for GigE streams
// How long a GigE frame waits for its next packet (or a resent one) before
// Aravis gives it up as incomplete. Aravis's own 100 ms is shorter than the
// pauses a loaded machine puts between a sender's or receiver's turns, which
// made whole frames lost though every packet came (at 100 frames/s beside
// 2 x nproc busy processes, 200 ms still lost some). Aravis hands frames out
// in order, so the frames that come while one waits fill the pool, and beyond
// it they are lost: the pool holds a second of frames (StreamPool.h).
constexpr unsigned kGigEFrameRetentionUs = 300000;
constexpr unsigned kLostCheckMs = 50;  // a waiting fetch looks at the camera's state this often

class AravisStream {
public:
    // Creates the stream, fills its pool and starts acquisition; out stays null
    // on failure. `camera` and `liveness` are borrowed and outlive the stream.
    static int start(ArvCamera* camera, const Liveness& liveness, std::unique_ptr<AravisStream>& out);

    // Stops acquisition and frees every buffer, lent ones included. For a lost
    // camera the Aravis stream (and the buffers it holds) is released in the
    // background (AravisReaper.h): its finalization talks to the camera.
    ~AravisStream();
    AravisStream(const AravisStream&) = delete;
    AravisStream& operator=(const AravisStream&) = delete;

    // Stops acquisition on the camera; the status of that request. Nothing is
    // sent to a lost camera. The buffers stay until destruction.
    int stop();

    int fetch(frameOut& frame, unsigned timeoutMs);
    int giveBack(const frameOut& frame);
    std::size_t lentCount() const { return lentTotal.load(); }

    // The information of a lent frame (AravisFrameInfo.cpp).
    int frameInfo(const frameOut& frame, frameInfoOut& info);

private:
    AravisStream(ArvCamera* camera, const Liveness& liveness, GObjectRef<ArvStream> stream);

    // The next buffer within `timeoutMs`, or null; returns early when the
    // camera is lost.
    ArvBuffer* pop(unsigned timeoutMs);

    // Checks a complete buffer and fills `frame` from it; CAM_OK or the reason
    // it cannot be lent.
    int describe(ArvBuffer* buffer, frameOut& frame);
    void reportDiscard(ArvBuffer* buffer, int status, const char* why);
    // Reads the packet size and the path's MTU of a GigE Vision stream.
    void notePath(ArvDevice* device);
    // CAM_OK when a complete buffer is the frame the camera was set to at
    // start and its block id lies in the window (FrameCheck.h); otherwise it
    // is counted and reported as discarded (AravisStreamChecks.cpp).
    int checkAgainstStart(ArvBuffer* buffer);

    // Frame information (AravisFrameInfo.cpp). noteLent records the frame id
    // of a buffer as it is lent, so that every lent frame counts for the ids
    // skipped; forgetLent drops it when the buffer comes back.
    struct LentIds {
        std::uint64_t frameId = 0;
        std::uint64_t lostSincePrevious = 0;
    };
    void noteLent(std::uint64_t bufferId, ArvBuffer* buffer);
    void forgetLent(std::uint64_t bufferId) { lentIds.erase(bufferId); }
    void readChunks(ArvBuffer* buffer, frameInfoOut& info);

    ArvCamera* const camera;  // borrowed from the open camera, which outlives the stream
    const Liveness& liveness;
    GObjectRef<ArvStream> stream;
    bool acquiring = false;
    std::unordered_map<std::uint64_t, ArvBuffer*> lent;  // by frameOut::bufferId; owned while lent
    std::atomic<std::size_t> lentTotal{0};
    std::size_t poolSize = 0;
    // GigE Vision: the packet size streamed with and the path's MTU, named
    // when a frame comes incomplete or short; 0 when not known.
    unsigned packetSize = 0;
    unsigned pathMtu = 0;
    std::uint64_t nextBufferId = 1;
    std::uint64_t discarded = 0;
    unsigned reportedKinds = 0;  // bit per status already logged on this stream
    ExpectedFrame expected;      // read when grabbing started
    BlockWindow blocks;

    // Frame information.
    std::unordered_map<std::uint64_t, LentIds> lentIds;  // by frameOut::bufferId
    FrameIdTracker ids;
    bool extendedIds = false;           // a GigE id above 16 bits was seen: ids are 64-bit
    bool clockKnown = false;            // hasDeviceClock was read from the camera
    bool hasDeviceClock = false;        // a GigE tick frequency above 0, or USB3
    GObjectRef<ArvChunkParser> chunks;  // made at the first frame that carries chunks
};

}  // namespace camsdk::aravis
