#pragma once

// One open Aravis camera: the ArvCamera, the watch on whether it still answers
// (AravisLiveness.h), and its stream while one runs. The camera library's
// front keeps the call order (Provider.h); this class does the device work.
//
// Opening (AravisCamera::open):
// - one handle of this process at a time (AravisDevices.h), else
//   CAM_E_ACCESS_DENIED;
// - a GigE Vision camera is first asked, with a register read of our own
//   (GvcpProbe.h), who controls it: one that another application holds is
//   refused at once with CAM_E_ACCESS_DENIED and the holder logged (a camera
//   that refuses even the read is held exclusively: refused too). Aravis
//   would otherwise ask for control and wait out its retries (seconds) before
//   giving up. A camera that does not answer the read is left to Aravis;
// - should another application take the camera between that read and
//   Aravis's request for control, Aravis opens it as a monitor only: refused
//   as well;
// - a camera held by another host is watched for up to its heartbeat
//   time-out (AravisHeartbeat.h): one whose host died lets go then and is
//   opened; one still held is refused;
// - the heartbeat time-out is set short and kept alive (AravisHeartbeat.h);
// - Aravis's range and access checks are turned on: out-of-range values and
//   writes to read-only features are refused instead of sent to the camera.
//
// A lost camera (lost() true, for good): stopping its stream sends nothing to
// the camera, and destruction hands the Aravis objects to a release thread
// (AravisReaper.h), so stop and close take no time on a dead camera.

#include <arv.h>

#include <memory>
#include <mutex>
#include <string>

#include "AravisDevices.h"
#include "AravisHeartbeat.h"
#include "AravisLiveness.h"
#include "AravisStream.h"
#include "GObjectRef.h"
#include "Provider.h"

namespace camsdk::aravis {

class AravisCamera final : public Device {
public:
    // Opens the camera of `entry` into `out`; `direct`: a GigE Vision camera
    // reached at its address alone, without Aravis's discovery (so is one
    // that our own discovery found: AravisDevice::reachedFrom).
    static int open(const std::shared_ptr<AravisDevice>& entry, std::unique_ptr<Device>& out, bool direct = false);

    ~AravisCamera() override;
    AravisCamera(const AravisCamera&) = delete;
    AravisCamera& operator=(const AravisCamera&) = delete;

    int describe(const char* name, FeatureInfo& info) override;
    int readEnum(const char* name, EnumEntry& current) override;
    int writeEnum(const char* name, const EnumEntry& entry) override;
    int readFloat(const char* name, double& value) override;
    int writeFloat(const char* name, double value) override;
    int readInt(const char* name, std::int64_t& value) override;
    int writeInt(const char* name, std::int64_t value) override;
    int execute(const char* name) override;
    int listNodes(std::vector<NodeInfo>& out) override;
    int describeNode(const char* name, NodeInfo& info) override;
    int readBool(const char* name, bool& value) override;
    int writeBool(const char* name, bool value) override;
    int readString(const char* name, std::string& value) override;
    int writeString(const char* name, const std::string& value) override;
    int details(DeviceInfo& info) override;

    int optimalPacketSize(bool grabbing) override;

    int startStream() override;
    int stopStream() override;
    int fetchFrame(frameOut& frame, unsigned timeoutMs) override;
    int returnFrame(const frameOut& frame) override;
    int frameInfo(const frameOut& frame, frameInfoOut& info) override;
    std::size_t framesLent() const override;

    bool lost() const override { return liveness->lost(); }

private:
    AravisCamera(std::shared_ptr<AravisDevice> entry, GObjectRef<ArvCamera> camera);

    ArvDevice* device() const { return arv_camera_get_device(camera.get()); }
    // `status`, after marking the camera lost when it says the camera stopped
    // answering (Aravis gave up on a control transaction).
    int checked(int status);

    const std::shared_ptr<AravisDevice> entry;
    GObjectRef<ArvCamera> camera;
    std::unique_ptr<Liveness> liveness;    // watches `camera`; destroyed before it
    std::unique_ptr<KeepAlive> keepAlive;  // GigE Vision only; destroyed before `camera`
    std::unique_ptr<AravisStream> stream;  // while grabbing
    mutable std::mutex streamMutex;        // guards `stream` against framesLent's readers
};

}  // namespace camsdk::aravis
