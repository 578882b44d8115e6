// What a camera answers, from the input: a provider of its own whose one
// camera describes every feature as the input says (unknown, an error, any
// kind, writable or not, any entries with any numbers, any range and
// increment, NaN and infinities included), answers every read and write and
// every stream call from the input, and lends frames of any format from it.
// The camera object is opened on it and driven through every setter and
// getter, start and stop, and the frame operations, in the input's order.
//
// Promises checked: no operation crashes or reads out of bounds, each returns
// a status of the interface, every frame lent goes back before the operation
// returns, and after close nothing is left: no device, no lent frame, no
// library handle.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FeatureCalls.h"
#include "FrameFormats.h"
#include "FuzzSupport.h"
#include "Provider.h"
#include "ProviderRegistry.h"
#include "TevraCameraExtensions.h"

using fuzzsupport::require;

namespace {

constexpr const char* kSerial = "FZ-ANSWERS";
constexpr std::size_t kMaxFrameBytes = 1 << 16;

// The answers of the current input; null between inputs.
FuzzedDataProvider* answers = nullptr;
int devicesAlive = 0;
std::size_t framesLentNow = 0;  // by every device of the provider

FuzzedDataProvider& in() { return *answers; }

// A failure as a camera or transport reports it, or a code of the library no
// one documented.
int answerFailure() {
    constexpr int kFailures[] = {CAM_E_NOT_SUPPORTED,     CAM_E_RESOURCE,     CAM_E_ACCESS_DENIED,
                                 CAM_E_TIMEOUT,           CAM_E_DEVICE_LOST,  CAM_E_UNKNOWN_FEATURE,
                                 CAM_E_VALUE_NOT_ALLOWED, CAM_E_NOT_WRITABLE, CAM_E_FEATURE_TYPE,
                                 CAM_E_TRANSPORT,         CAM_E_UNKNOWN,      CAM_E_PARAMETER};
    const std::size_t pick = in().ConsumeIntegralInRange<std::size_t>(0, std::size(kFailures));
    if (pick < std::size(kFailures)) return kFailures[pick];
    return static_cast<int>(0x80000000u | in().ConsumeIntegral<std::uint16_t>());  // in the library's block
}

// CAM_OK most often, so that calls get further, else a failure.
int answerStatus() { return in().ConsumeIntegral<std::uint8_t>() < 200 ? CAM_OK : answerFailure(); }

// Numbers that break arithmetic, then any double.
double answerNumber() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNumbers[] = {0,
                                   1,
                                   -1,
                                   0.5,
                                   2,
                                   3,
                                   8,
                                   100,
                                   1e6,
                                   -1e6,
                                   1e19,
                                   -1e19,
                                   1e30,
                                   -1e30,
                                   kInf,
                                   -kInf,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   9223372036854775808.0,
                                   -9223372036854775808.0,
                                   3.4e38,
                                   1e300,
                                   4.9e-324,
                                   16,
                                   2448};
    if (in().ConsumeBool()) return kNumbers[in().ConsumeIntegralInRange<std::size_t>(0, std::size(kNumbers) - 1)];
    return in().ConsumeFloatingPoint<double>();
}

// Entry names as cameras spell them: the library's standard names, selector
// entries, legacy spellings and names nobody knows.
camsdk::EnumEntry answerEntry() {
    static const char* const kNames[] = {"Off",
                                         "On",
                                         "Software",
                                         "Line0",
                                         "Line1",
                                         "Line2",
                                         "Line3",
                                         "Source13",
                                         "Timed",
                                         "TriggerWidth",
                                         "Once",
                                         "Continuous",
                                         "FrameStart",
                                         "FrameBurstStart",
                                         "AcquisitionStart",
                                         "ExposureStart",
                                         "All",
                                         "AnalogAll",
                                         "DigitalAll",
                                         "Mono8",
                                         "Mono10",
                                         "Mono12p",
                                         "RGB8",
                                         "RGB8Packed",
                                         "BGR8",
                                         "BayerRG8",
                                         "BayerGB8",
                                         "BayerRG12",
                                         "YUV422_8",
                                         "YUV422Packed",
                                         "",
                                         "\xff\xfe",
                                         "Line0 ",
                                         "on"};
    camsdk::EnumEntry entry;
    entry.name = in().ConsumeBool() ? kNames[in().ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)]
                                    : in().ConsumeRandomLengthString(12);
    switch (in().ConsumeIntegralInRange<int>(0, 3)) {
        case 0: entry.value = in().ConsumeIntegralInRange<std::int64_t>(0, 16); break;
        case 1:
            entry.value =
                frameformats::kFormats[in().ConsumeIntegralInRange<int>(0, frameformats::kFormatCount - 1)].pixelType;
            break;
        default: entry.value = in().ConsumeIntegral<std::int64_t>(); break;
    }
    return entry;
}

camsdk::NodeInfo answerNode() {
    camsdk::NodeInfo node;
    node.name = in().ConsumeBool() ? answerEntry().name : in().ConsumeRandomLengthString(16);
    node.displayName = in().ConsumeRandomLengthString(16);
    node.category = in().ConsumeRandomLengthString(8);
    node.unit = in().ConsumeRandomLengthString(4);
    node.type = static_cast<camsdk::NodeType>(in().ConsumeIntegralInRange<int>(0, 7));
    node.access = static_cast<camsdk::NodeAccess>(in().ConsumeIntegralInRange<int>(0, 3));
    node.visibility = static_cast<camsdk::NodeVisibility>(in().ConsumeIntegralInRange<int>(0, 3));
    return node;
}

class AnswerDevice final : public camsdk::Device {
public:
    AnswerDevice() { ++devicesAlive; }
    ~AnswerDevice() override {
        --devicesAlive;
        framesLentNow -= lent.size();
    }

    int describe(const char*, camsdk::FeatureInfo& info) override {
        const unsigned pick = in().ConsumeIntegral<std::uint8_t>();
        if (pick < 40) return CAM_E_UNKNOWN_FEATURE;
        if (pick < 50) return answerFailure();
        info = camsdk::FeatureInfo{};
        info.kind = static_cast<camsdk::FeatureKind>(in().ConsumeIntegralInRange<int>(0, 3));
        info.writable = in().ConsumeIntegral<std::uint8_t>() >= 40;
        const std::size_t entries = in().ConsumeIntegralInRange<std::size_t>(0, 8);
        for (std::size_t i = 0; i < entries && in().remaining_bytes() > 0; ++i) info.entries.push_back(answerEntry());
        info.minimum = answerNumber();
        info.maximum = answerNumber();
        info.increment = answerNumber();
        return CAM_OK;
    }
    int readEnum(const char*, camsdk::EnumEntry& current) override {
        return answer([&] { current = answerEntry(); });
    }
    int writeEnum(const char*, const camsdk::EnumEntry&) override { return answerWrite(); }
    int readFloat(const char*, double& value) override {
        return answer([&] { value = answerNumber(); });
    }
    int writeFloat(const char*, double value) override {
        require(std::isfinite(value), "only finite floats reach the camera");
        return answerWrite();
    }
    int readInt(const char*, std::int64_t& value) override {
        return answer([&] { value = in().ConsumeIntegral<std::int64_t>(); });
    }
    int writeInt(const char*, std::int64_t) override { return answerWrite(); }
    int execute(const char*) override { return answerWrite(); }
    int optimalPacketSize(bool) override {
        return in().ConsumeBool() ? in().ConsumeIntegral<int>() : in().ConsumeIntegralInRange<int>(576, 9000);
    }

    int startStream() override { return answerWrite(); }
    int stopStream() override {
        framesLentNow -= lent.size();
        lent.clear();
        return answerWrite();
    }
    int fetchFrame(frameOut& frame, unsigned) override {
        if (int status = answerWrite()) return status;
        auto buffer = std::make_unique<Lent>();
        buffer->bytes = in().ConsumeBytes<std::uint8_t>(in().ConsumeIntegralInRange<std::size_t>(0, kMaxFrameBytes));
        frame = frameOut{};
        frame.buffer = buffer->bytes.empty() ? nullptr : buffer->bytes.data();
        frame.frameLength = buffer->bytes.size();
        frame.width = in().ConsumeIntegralInRange<std::uint16_t>(0, 80);
        frame.height = in().ConsumeIntegralInRange<std::uint16_t>(0, 80);
        frame.pixelType =
            in().ConsumeBool()
                ? frameformats::kFormats[in().ConsumeIntegralInRange<int>(0, frameformats::kFormatCount - 1)].pixelType
                : in().ConsumeIntegral<std::uint32_t>();
        frame.frameNumber = in().ConsumeIntegral<std::uint32_t>();
        frame.bufferId = buffer->id = ++lastId;
        lent.push_back(std::move(buffer));
        ++framesLentNow;
        return CAM_OK;
    }
    int returnFrame(const frameOut& frame) override {
        for (auto it = lent.begin(); it != lent.end(); ++it) {
            if ((*it)->id == frame.bufferId) {
                lent.erase(it);
                --framesLentNow;
                return CAM_OK;
            }
        }
        return CAM_E_PARAMETER;
    }
    std::size_t framesLent() const override { return lent.size(); }

    // The feature tree: any nodes, any types, access and names.
    int listNodes(std::vector<camsdk::NodeInfo>& out) override {
        if (int status = answerStatus()) return status;
        const std::size_t count = in().ConsumeIntegralInRange<std::size_t>(0, 12);
        for (std::size_t i = 0; i < count && in().remaining_bytes() > 0; ++i) out.push_back(answerNode());
        return CAM_OK;
    }
    int describeNode(const char* name, camsdk::NodeInfo& info) override {
        if (int status = answerStatus()) return status;
        info = answerNode();
        info.name = name;  // the node asked for, whatever else it says
        return CAM_OK;
    }
    int readBool(const char*, bool& value) override {
        return answer([&] { value = in().ConsumeBool(); });
    }
    int writeBool(const char*, bool) override { return answerWrite(); }
    int readString(const char*, std::string& value) override {
        return answer([&] { value = in().ConsumeRandomLengthString(80); });
    }
    int writeString(const char*, const std::string&) override { return answerWrite(); }
    // Any information: counts beyond the chunk array, names without their
    // NUL, any numbers.
    int frameInfo(const frameOut&, frameInfoOut& info) override {
        if (int status = answerStatus()) return status;
        info = frameInfoOut{};
        info.frameId = in().ConsumeIntegral<std::uint64_t>();
        info.lostSincePrevious = in().ConsumeIntegral<std::uint64_t>();
        info.deviceTimestampNs = in().ConsumeIntegral<std::uint64_t>();
        info.hostMonotonicNs = in().ConsumeIntegral<std::int64_t>();
        info.hostRealtimeNs = in().ConsumeIntegral<std::int64_t>();
        info.flags = in().ConsumeIntegral<std::uint32_t>();
        info.chunkCount = in().ConsumeIntegralInRange<std::uint32_t>(0, CAM_MAX_CHUNKS + 4);
        for (auto& chunk : info.chunks) {
            if (in().remaining_bytes() == 0) break;
            const auto name = in().ConsumeBytes<char>(in().ConsumeIntegralInRange<std::size_t>(0, CAM_CHUNK_NAME_SIZE));
            std::copy(name.begin(), name.end(), chunk.name);
            chunk.isFloat = in().ConsumeIntegral<std::uint32_t>();
            chunk.integer = in().ConsumeIntegral<std::int64_t>();
            chunk.real = answerNumber();
        }
        return CAM_OK;
    }
    bool lost() const override { return isLost; }

private:
    struct Lent {
        std::vector<std::uint8_t> bytes;
        std::uint64_t id = 0;
    };

    template <typename Fill>
    int answer(Fill fill) {
        const int status = answerStatus();
        if (status == CAM_OK) fill();
        return status;
    }
    int answerWrite() {
        const int status = answerStatus();
        // A camera that stopped answering stays lost for this device.
        if (status == CAM_E_DEVICE_LOST && in().ConsumeBool()) isLost = true;
        return status;
    }

    std::vector<std::unique_ptr<Lent>> lent;
    std::uint64_t lastId = 0;
    bool isLost = false;
};

class AnswerCamera final : public camsdk::ListedCamera {
public:
    int open(std::unique_ptr<camsdk::Device>& out) override {
        if (int status = answerStatus()) return status;
        out = std::make_unique<AnswerDevice>();
        return CAM_OK;
    }
};

class AnswerProvider final : public camsdk::Provider {
public:
    int enumerate(std::uint32_t, std::vector<camsdk::DeviceInfo>& out) override {
        camsdk::DeviceInfo info;
        info.transportType = CAM_TRANSPORT_GIGE;
        info.deviceKey = 1;
        info.serial = kSerial;
        info.model = "answers";
        info.vendor = "fuzz";
        out.push_back(info);
        return CAM_OK;
    }
    int select(const deviceRecord&, std::unique_ptr<camsdk::ListedCamera>& out) override {
        out = std::make_unique<AnswerCamera>();
        return CAM_OK;
    }
};

const std::uint32_t registered =
    camsdk::addProvider("answers", 90, [] { return std::unique_ptr<camsdk::Provider>(new AnswerProvider); });

bool interfaceStatus(Status status) {
    return status == TevraCamera::OK || status == TevraCamera::NOT_FOUND || status == TevraCamera::OPEN_FAILED ||
           status == TevraCamera::FRAME_UNCONVERTIBLE || status == TevraCamera::NO_DEVICE ||
           TevraCamera::isLibraryCode(status);
}

enum class Operation {
    Init,
    PixelFormat,
    TriggerMode,
    TriggerSource,
    GetExposure,
    SetExposure,
    TriggerDelay,
    SetGain,
    GetGain,
    TriggerSoftware,
    Start,
    Stop,
    Grab,
    TriggerGrab,
    FrameNumber,
    Width,
    Height,
    Reopen,
    GrabFrame,
    TriggerGrabFrame,
    FeatureByName,
    Last = FeatureByName
};

// What the driver knows of the camera object it drives.
struct Session {
    bool grabbing = false;
    bool triggerGrabbed = false;
    std::vector<std::string> features;  // names listFeatures gave
};

void runOperation(TevraCamera& camera, Operation operation, Session& session) {
    Status status = TevraCamera::OK;
    cv::Mat image;
    bool fetched = false;  // a frame operation ran
    std::uint64_t value = 0;
    switch (operation) {
        case Operation::Init: status = camera.initCamera(); break;
        case Operation::PixelFormat: {
            const int format =
                in().ConsumeBool()
                    ? in().ConsumeIntegralInRange<int>(0, 1)
                    : static_cast<int>(
                          frameformats::kFormats[in().ConsumeIntegralInRange<int>(0, frameformats::kFormatCount - 1)]
                              .pixelType);
            status = camera.setPixelFormat(format);
            break;
        }
        case Operation::TriggerMode: status = camera.setTriggerMode(in().ConsumeIntegralInRange<int>(-1, 2)); break;
        case Operation::TriggerSource: status = camera.setTriggerSource(in().ConsumeIntegralInRange<int>(-1, 5)); break;
        case Operation::GetExposure: (void)camera.getExposureTime(); break;
        case Operation::SetExposure: status = camera.setExposureTime(static_cast<float>(answerNumber())); break;
        case Operation::TriggerDelay: status = camera.setTriggerDelay(in().ConsumeIntegral<int>()); break;
        case Operation::SetGain: status = camera.setGain(static_cast<float>(answerNumber())); break;
        case Operation::GetGain: (void)camera.getGain(); break;
        case Operation::TriggerSoftware: status = camera.triggerSoftware(); break;
        case Operation::Start: status = camera.startGrabbing(); break;
        case Operation::Stop: status = camera.stopGrabbing(); break;
        case Operation::Grab:
            status = camera.grabImage(image);
            fetched = true;
            break;
        case Operation::TriggerGrab:
            // Each refused trigger costs the operation a pause of 20 ms: once
            // an input, and only where a trigger can be taken.
            if (!session.grabbing || session.triggerGrabbed) break;
            session.triggerGrabbed = true;
            status = camera.triggerGrabImage(image);
            fetched = true;
            break;
        case Operation::FrameNumber: status = camera.getFrameNumber(value); break;
        case Operation::Width: status = camera.getWidth(value); break;
        case Operation::Height: status = camera.getHeight(value); break;
        case Operation::GrabFrame: {
            tevra::FrameInfo info;
            status = tevra::grabFrame(camera, image, info, in().ConsumeIntegralInRange<unsigned>(0, 2000));
            fetched = true;
            break;
        }
        case Operation::TriggerGrabFrame: {
            if (!session.grabbing || session.triggerGrabbed) break;
            session.triggerGrabbed = true;
            tevra::FrameInfo info;
            status = tevra::triggerGrabFrame(camera, image, info);
            fetched = true;
            break;
        }
        case Operation::FeatureByName: status = featurecalls::featureCall(in(), camera, session.features); break;
        case Operation::Reopen:
            status = camera.close();
            if (status == TevraCamera::OK) status = camera.open(kSerial);
            break;
    }
    require(interfaceStatus(status), "a status of the interface");
    if (operation == Operation::Start && status == TevraCamera::OK) session.grabbing = true;
    if (operation == Operation::Stop || operation == Operation::Reopen) session.grabbing = false;
    if (fetched && status == TevraCamera::OK) {
        require(!image.empty(), "a frame delivered is an image");
    }
    require(framesLentNow == 0, "every frame went back before the operation returned");
}

// --- The camera library's own feature calls, below the camera object -------------

// The names the library gives meaning to, legacy ones and one it does not know.
const char* featureName() {
    static const char* const kNames[] = {"TriggerMode",
                                         "TriggerSource",
                                         "TriggerSoftware",
                                         "TriggerSelector",
                                         "TriggerDelay",
                                         "TriggerDelayAbs",
                                         "ExposureTime",
                                         "ExposureTimeAbs",
                                         "ExposureAuto",
                                         "ExposureMode",
                                         "Gain",
                                         "GainAbs",
                                         "GainRaw",
                                         "GainAuto",
                                         "GainSelector",
                                         "PixelFormat",
                                         "Width",
                                         "Height",
                                         "GevSCPSPacketSize",
                                         "AcquisitionFrameRate",
                                         "BinningHorizontal",
                                         "DeviceUserID"};
    return kNames[in().ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
}

// One MV_CC_ feature call with a name and value from the input; the library's
// answer must be CAM_OK or one of its codes.
void libraryCall(void* handle) {
    const char* name = featureName();
    int status = CAM_OK;
    switch (in().ConsumeIntegralInRange<int>(0, 8)) {
        case 0: status = MV_CC_SetEnumValue(handle, name, in().ConsumeIntegral<unsigned>() % 32); break;
        case 1: {
            unsigned value = 0;
            status = MV_CC_GetEnumValue(handle, name, &value);
            break;
        }
        case 2: status = MV_CC_SetFloatValue(handle, name, static_cast<float>(answerNumber())); break;
        case 3: {
            floatValue value{};
            status = MV_CC_GetFloatValue(handle, name, &value);
            break;
        }
        case 4: status = MV_CC_SetIntValueEx(handle, name, in().ConsumeIntegral<std::int64_t>()); break;
        case 5: {
            std::int64_t value = 0;
            status = MV_CC_GetIntValueEx(handle, name, &value);
            break;
        }
        case 6: status = MV_CC_SetCommandValue(handle, name); break;
        case 7: {
            unsigned values[4] = {};
            unsigned count = 0;
            const unsigned capacity = in().ConsumeIntegralInRange<unsigned>(0, 4);
            status = MV_CC_GetEnumEntries(handle, name, values, capacity, &count);
            break;
        }
        default: status = in().ConsumeBool() ? MV_CC_StartGrabbing(handle) : MV_CC_StopGrabbing(handle); break;
    }
    require(status == CAM_OK || camIsLibraryCode(status), "a status of the camera library");
}

void driveLibrary(FuzzedDataProvider& provider) {
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK || list.deviceCount == 0) return;
    void* handle = nullptr;
    if (MV_CC_CreateHandle(&handle, list.devices[0]) != CAM_OK) return;
    if (MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0) == CAM_OK) {
        for (int step = 0; step < 48 && provider.remaining_bytes() > 0; ++step) libraryCall(handle);
        (void)MV_CC_CloseDevice(handle);
    }
    (void)MV_CC_DestroyHandle(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)registered;
    fuzzsupport::startInput("answers");
    FuzzedDataProvider provider(data, size);
    answers = &provider;
    // The first byte chooses the driver: the camera object, or the camera
    // library's own calls.
    if (provider.ConsumeIntegral<std::uint8_t>() % 4 == 0) {
        driveLibrary(provider);
    } else {
        auto camera = fuzzsupport::newCamera();
        std::vector<std::string> serials;
        require(camera->enumerateDevices(serials) == TevraCamera::OK && serials.size() == 1, "the one camera listed");
        const Status opened = camera->open(kSerial);
        require(interfaceStatus(opened), "open status");
        Session session;
        for (int step = 0; step < 48 && provider.remaining_bytes() > 0; ++step) {
            runOperation(
                *camera,
                static_cast<Operation>(provider.ConsumeIntegralInRange<int>(0, static_cast<int>(Operation::Last))),
                session);
        }
        (void)camera->close();
    }
    require(devicesAlive == 0, "every device of the provider destroyed");
    fuzzsupport::requireNothingLeft();
    answers = nullptr;
    camtest::reset();
    return 0;
}
