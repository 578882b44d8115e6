// What a host passes: the 23 operations in any order, with values from the
// input (NaN, infinities, huge and negative numbers, serials of any bytes),
// on a simulated camera, and the extensions (features by name, frames with
// their information) with names and texts from the input. The image a host
// hands in is reused from call to call, sometimes replaced by one of another
// size or type or by a view into a larger image.
//
// Promises checked: every operation returns a status of the interface; what a
// setter took reads back (exposure and gain as set); a grabbed image has the
// camera's size; every frame goes back; after close and destruction nothing
// is left in the camera library.
//
// A fetch waits its full time-out when a trigger is on and none fired, so the
// driver keeps track of the trigger and asks for frames only when one is due.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FeatureCalls.h"
#include "FuzzSupport.h"
#include "TevraCameraExtensions.h"

using featurecalls::featureCall;
using featurecalls::hostFloat;
using fuzzsupport::require;

namespace {

constexpr const char* kSerial = "FZ-HOST";
constexpr const char* kCameras = "gige:FZ-HOST:32x16:0:Mono8+RGB8+BayerRG8+Mono12+YUV422_8,usb3:FZ-HOST-USB:8x4:0";
constexpr int kWidth = 32;  // of FZ-HOST; FZ-HOST-USB is 8x4
constexpr int kHeight = 16;

int hostInt(FuzzedDataProvider& in, int low, int high) {
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange<int>(low, high);
    constexpr int kInts[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0x10000};
    return in.ConsumeBool() ? kInts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kInts) - 1)]
                            : in.ConsumeIntegral<int>();
}

std::string hostSerial(FuzzedDataProvider& in) {
    const char* kSerials[] = {kSerial, "FZ-HOST-USB", "", "FZ-HOS", "FZ-HOST ", "fz-host"};
    if (in.ConsumeBool()) return kSerials[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSerials) - 1)];
    return in.ConsumeRandomLengthString(70);
}

bool interfaceStatus(Status status) {
    return status == TevraCamera::OK || status == TevraCamera::NOT_FOUND || status == TevraCamera::OPEN_FAILED ||
           status == TevraCamera::FRAME_UNCONVERTIBLE || status == TevraCamera::NO_DEVICE ||
           TevraCamera::isLibraryCode(status);
}

// What the driver knows of the camera, to ask for frames only when one is due.
struct Session {
    bool opened = false;
    bool grabbing = false;
    bool triggerOn = true;   // until the host sets it: the camera's own mode is not known
    int triggerSource = -1;  // setTriggerSource's selector last taken; 0 is Software
    unsigned triggersPending = 0;
    bool triggerGrabbed = false;
    std::uint64_t lastFrameId = 0;      // of the frames grabbed with their information since the start
    std::uint64_t width = 0;            // of the camera opened
    std::vector<std::string> features;  // names listFeatures gave
    std::uint64_t height = 0;

    bool frameDue() const { return grabbing && (!triggerOn || triggersPending > 0); }
};

// The image a host hands in: kept from call to call, or replaced by one of
// another shape, or by a view into a larger image (not continuous).
void reshapeImage(FuzzedDataProvider& in, cv::Mat& image, cv::Mat& parent) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: image = cv::Mat(); break;
        case 1: image.create(kHeight, kWidth, in.ConsumeBool() ? CV_8UC3 : CV_16UC1); break;
        case 2:
            parent.create(kHeight * 2, kWidth * 2, CV_8UC3);
            image = parent(cv::Rect(1, 1, kWidth, kHeight));
            break;
        default: break;  // as the last call left it
    }
}

enum class Operation {
    Enumerate,
    Open,
    Init,
    Serial,
    FrameNumber,
    Width,
    Height,
    Grab,
    TriggerGrab,
    Close,
    Reserved1,
    Reserved2,
    Start,
    Stop,
    TriggerSoftware,
    PixelFormat,
    TriggerMode,
    TriggerSource,
    GetExposure,
    SetExposure,
    TriggerDelay,
    SetGain,
    GetGain,
    GrabFrame,  // the extensions from here on
    TriggerGrabFrame,
    FeatureByName,
    Last = FeatureByName
};

// The trigger and the size as the camera holds them now.
void resync(TevraCamera& camera, Session& session) {
    std::string mode;
    std::string source;
    session.triggerOn = !(tevra::getEnumFeature(camera, "TriggerMode", mode) == TevraCamera::OK && mode == "Off");
    const bool software =
        tevra::getEnumFeature(camera, "TriggerSource", source) == TevraCamera::OK && source == "Software";
    if ((session.triggerSource == 0) != software) session.triggersPending = 0;
    session.triggerSource = software ? 0 : -1;
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (tevra::getIntFeature(camera, "Width", width) == TevraCamera::OK &&
        tevra::getIntFeature(camera, "Height", height) == TevraCamera::OK) {
        session.width = static_cast<std::uint64_t>(width);
        session.height = static_cast<std::uint64_t>(height);
    }
}

// Sets a fuzzed value through `set`: read back as set when taken, refused
// when not finite.
Status setFloat(FuzzedDataProvider& in, TevraCamera& camera, Status (TevraCamera::*set)(float),
                float (TevraCamera::*get)(), const char* readBack, const char* refused) {
    const float asked = hostFloat(in);
    const Status status = (camera.*set)(asked);
    if (status == TevraCamera::OK) require((camera.*get)() == asked, readBack);
    if (!std::isfinite(asked)) require(status != TevraCamera::OK, refused);
    return status;
}

void runOperation(FuzzedDataProvider& in, TevraCamera& camera, Session& session, cv::Mat& image, cv::Mat& parent) {
    const auto operation = static_cast<Operation>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(Operation::Last)));
    Status status = TevraCamera::OK;
    std::uint64_t value = 0;
    bool fetched = false;
    switch (operation) {
        case Operation::Enumerate: {
            std::vector<std::string> serials;
            status = camera.enumerateDevices(serials);
            require(status == TevraCamera::OK && serials.size() == 2, "both simulated cameras listed");
            break;
        }
        case Operation::Open: {
            const std::string serial = hostSerial(in);
            status = camera.open(serial.c_str());
            if (status == TevraCamera::OK) {
                require(!session.opened, "an open camera object opens no other camera");
                const bool usb = serial != kSerial;
                require(!usb || serial == "FZ-HOST-USB", "only a listed serial opens");
                session = Session{};
                session.opened = true;
                session.width = usb ? 8 : kWidth;
                session.height = usb ? 4 : kHeight;
            }
            break;
        }
        case Operation::Init:
            status = camera.initCamera();
            if (session.opened) {
                session.triggerOn = true;  // TriggerMode On, TriggerSource Line0
                session.triggerSource = 1;
                session.triggersPending = 0;
            }
            break;
        case Operation::Serial: (void)camera.getSerialNumber(); break;
        case Operation::FrameNumber:
        case Operation::Width:
        case Operation::Height:
            if (!session.frameDue()) break;
            if (session.triggerOn) --session.triggersPending;
            status = operation == Operation::FrameNumber ? camera.getFrameNumber(value)
                     : operation == Operation::Width     ? camera.getWidth(value)
                                                         : camera.getHeight(value);
            require(status == TevraCamera::OK, "a frame due is fetched");
            if (operation == Operation::Width) require(value == session.width, "the frame's width");
            if (operation == Operation::Height) require(value == session.height, "the frame's height");
            break;
        case Operation::Grab:
            if (!session.frameDue()) break;
            if (session.triggerOn) --session.triggersPending;
            reshapeImage(in, image, parent);
            status = camera.grabImage(image);
            fetched = true;
            break;
        case Operation::TriggerGrab:
            // A refused trigger costs 20 ms a try: once an input, and only
            // where the software trigger gives the frame.
            if (!session.grabbing || !session.triggerOn || session.triggerSource != 0 || session.triggerGrabbed) break;
            session.triggerGrabbed = true;
            reshapeImage(in, image, parent);
            status = camera.triggerGrabImage(image);
            fetched = true;
            break;
        case Operation::Close:
            status = camera.close();
            if (status == TevraCamera::OK) session = Session{};
            break;
        case Operation::Reserved1: status = camera.reserved1(); break;
        case Operation::Reserved2: status = camera.reserved2(); break;
        case Operation::Start:
            status = camera.startGrabbing();
            if (status == TevraCamera::OK) {
                session.grabbing = true;
                session.triggersPending = 0;
                session.lastFrameId = 0;
            }
            break;
        case Operation::Stop:
            status = camera.stopGrabbing();
            session.grabbing = false;
            break;
        case Operation::TriggerSoftware:
            status = camera.triggerSoftware();
            if (status == TevraCamera::OK && session.grabbing && session.triggerOn && session.triggerSource == 0) {
                ++session.triggersPending;
            }
            break;
        case Operation::PixelFormat: status = camera.setPixelFormat(hostInt(in, 0, 1)); break;
        case Operation::TriggerMode: {
            const int mode = hostInt(in, -1, 2);
            status = camera.setTriggerMode(mode);
            // A trigger not yet answered by a frame is gone with the change.
            session.triggersPending = 0;
            if (status == TevraCamera::OK) session.triggerOn = mode == 1;
            break;
        }
        case Operation::TriggerSource: {
            const int selector = hostInt(in, -1, 5);
            status = camera.setTriggerSource(selector);
            session.triggersPending = 0;
            if (status == TevraCamera::OK) session.triggerSource = selector;
            break;
        }
        case Operation::GetExposure: (void)camera.getExposureTime(); break;
        case Operation::SetExposure:
            status = setFloat(in, camera, &TevraCamera::setExposureTime, &TevraCamera::getExposureTime,
                              "the exposure as set", "a non-finite exposure is refused");
            break;
        case Operation::TriggerDelay: status = camera.setTriggerDelay(hostInt(in, -1, 1000)); break;
        case Operation::SetGain:
            status = setFloat(in, camera, &TevraCamera::setGain, &TevraCamera::getGain, "the gain as set",
                              "a non-finite gain is refused");
            break;
        case Operation::GetGain: (void)camera.getGain(); break;
        case Operation::GrabFrame: {
            if (!session.frameDue()) break;
            if (session.triggerOn) --session.triggersPending;
            reshapeImage(in, image, parent);
            tevra::FrameInfo info;
            status = tevra::grabFrame(camera, image, info, 1000);
            fetched = true;
            if (status == TevraCamera::OK) {
                require(info.width == session.width && info.height == session.height, "the information's size");
                require(info.frameId > session.lastFrameId, "frame ids rise");
                session.lastFrameId = info.frameId;
            }
            break;
        }
        case Operation::FeatureByName:
            status = featureCall(in, camera, session.features);
            // A write by name may have moved the trigger or the size.
            if (session.opened) resync(camera, session);
            break;
        case Operation::TriggerGrabFrame: {
            if (!session.grabbing || !session.triggerOn || session.triggerSource != 0 || session.triggerGrabbed) break;
            session.triggerGrabbed = true;
            reshapeImage(in, image, parent);
            tevra::FrameInfo info;
            status = tevra::triggerGrabFrame(camera, image, info);
            fetched = true;
            break;
        }
    }
    require(interfaceStatus(status), "a status of the interface");
    if (fetched && status == TevraCamera::OK) {
        require(static_cast<std::uint64_t>(image.rows) == session.height &&
                    static_cast<std::uint64_t>(image.cols) == session.width,
                "the image has the camera's size");
    }
    require(camtest::counters().buffersLent == 0, "every frame went back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    camtest::setSimCameras(kCameras);
    FuzzedDataProvider in(data, size);
    {
        auto camera = fuzzsupport::newCamera();
        Session session;
        cv::Mat image;
        cv::Mat parent;
        for (int step = 0; step < 40 && in.remaining_bytes() > 0; ++step) {
            runOperation(in, *camera, session, image, parent);
        }
    }
    fuzzsupport::requireNothingLeft();
    camtest::reset();
    return 0;
}
