// Random sequences of the interface's 23 operations, on two camera objects over
// two simulated cameras, while the camera library fails calls at random. After
// every step:
//   - the status is one the interface documents for that operation, and a
//     refusal the operation passes on is never reported as a success;
//   - whether each object has its camera open (as its statuses tell) agrees with
//     the camera library: as many handles alive and devices open as objects open;
//   - no frame buffer stays lent, except one per refused MV_CC_FreeImageBuffer
//     (the camera object does not retry a refused hand-back; such a buffer
//     comes back when the stream stops).
// After both objects are destroyed: no buffer lent, no handle alive, no device open.
//
// Every run prints its base seed; TEVRA_PROPERTY_SEED=<seed> replays a run and
// TEVRA_PROPERTY_SEQUENCES=<n> changes its length. A failure names the seed of
// the one sequence that failed; such seeds belong in kRegressionSeeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"
#include "tevralog/TevraLog.h"

namespace {

constexpr const char* GIGE_SERIAL = "PT-GIGE";
constexpr const char* USB3_SERIAL = "PT-USB3";
constexpr const char* BOTH_CAMERAS = "gige:PT-GIGE:48x32:0,usb3:PT-USB3:40x24:0";
constexpr int kObjects = 2;
constexpr int kMaxSteps = 60;
constexpr unsigned long kDefaultSequences = 2000;

// Every code the camera library defines; injected faults draw from these.
const std::vector<int> kLibraryCodes(std::begin(CAM_FAILURE_CODES), std::end(CAM_FAILURE_CODES));

enum class Op {
    EnumerateDevices,
    Open,
    InitCamera,
    GetSerialNumber,
    GetFrameNumber,
    GetWidth,
    GetHeight,
    GrabImage,
    TriggerGrabImage,
    Close,
    Reserved1,
    Reserved2,
    StartGrabbing,
    StopGrabbing,
    TriggerSoftware,
    SetPixelFormat,
    SetTriggerMode,
    SetTriggerSource,
    GetExposureTime,
    SetExposureTime,
    SetTriggerDelay,
    SetGain,
    GetGain,
    Count
};
constexpr int kOperations = static_cast<int>(Op::Count);
static_assert(kOperations == 23, "one entry per operation of the interface");

const char* const kOpNames[kOperations] = {
    "enumerateDevices", "open",           "initCamera",       "getSerialNumber",  "getFrameNumber",
    "getWidth",         "getHeight",      "grabImage",        "triggerGrabImage", "close",
    "reserved1",        "reserved2",      "startGrabbing",    "stopGrabbing",     "triggerSoftware",
    "setPixelFormat",   "setTriggerMode", "setTriggerSource", "getExposureTime",  "setExposureTime",
    "setTriggerDelay",  "setGain",        "getGain",
};

// The library calls made during one step, and which of them were failed.
struct StepCalls {
    std::vector<std::string> failed;  // in call order
    std::vector<int> failedCodes;

    unsigned failures(const char* function) const {
        return static_cast<unsigned>(std::count(failed.begin(), failed.end(), function));
    }
    bool any() const { return !failed.empty(); }
};

// The camera library's behaviour for one sequence: which calls fail, and the
// frames that keep a fetch from waiting out its time-out.
class FaultPlan {
public:
    FaultPlan(std::mt19937_64& random, double failureRate) : rng(random), rate(failureRate) {}

    // The serial of the camera that the acting object has open, or "".
    void actingOn(const std::string& serial) { actingSerial = serial; }
    StepCalls takeStep() {
        StepCalls out = std::move(step);
        step = {};
        return out;
    }
    unsigned freeFailures() const { return freeFailuresTotal; }

    int decide(const char* function) {
        if (std::bernoulli_distribution(rate)(rng)) {
            const int code =
                kLibraryCodes[std::uniform_int_distribution<std::size_t>(0, kLibraryCodes.size() - 1)(rng)];
            step.failed.emplace_back(function);
            step.failedCodes.push_back(code);
            if (std::strcmp(function, "MV_CC_FreeImageBuffer") == 0) ++freeFailuresTotal;
            return code;
        }
        if (std::strcmp(function, "MV_CC_GetImageBuffer") == 0) feedFrame();
        return 0;
    }

private:
    // A triggered camera with no trigger pending would make the fetch wait its
    // whole second; a frame injected first is lent at once. Now and then a
    // malformed frame comes instead, whatever the trigger mode.
    void feedFrame() {
        if (actingSerial.empty()) return;
        double triggerMode = 0;
        const bool triggered = camtest::simFeatureValue(actingSerial, "TriggerMode", triggerMode) && triggerMode != 0;
        const bool malformed = std::bernoulli_distribution(0.1)(rng);
        if (!triggered && !malformed) return;
        camtest::RawFrame frame;
        frame.pixelType = std::bernoulli_distribution(0.5)(rng) ? CAM_PIXEL_MONO8 : CAM_PIXEL_RGB8;
        frame.width = 8;
        frame.height = 6;
        frame.frameNumber = static_cast<std::uint32_t>(rng());
        if (malformed) {
            switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
                case 0: frame.pixelType = static_cast<std::uint32_t>(rng()); break;
                case 1: frame.nullBuffer = true; break;
                case 2: frame.width = 0; break;
                case 3: frame.bufferBytes = std::uniform_int_distribution<int>(0, 47)(rng); break;
                default:
                    frame.height = 0xFFFF;
                    frame.width = 0xFFFF;
                    frame.nullBuffer = true;
                    break;
            }
        }
        camtest::injectFrame(actingSerial, frame);
    }

    std::mt19937_64& rng;
    const double rate;
    std::string actingSerial;
    StepCalls step;
    unsigned freeFailuresTotal = 0;
};

// What the test knows about one camera object from the statuses it returned.
struct ObjectModel {
    std::shared_ptr<TevraCamera> camera;
    bool opened = false;
    std::string openSerial;
    std::string lastSerial;  // of the last fully successful open
    cv::Mat image;
};

// What the sequences exercised, printed at the end of a run.
struct Tally {
    std::uint64_t steps = 0;
    std::uint64_t faults = 0;
    std::uint64_t opens = 0;
    std::uint64_t frames = 0;
    std::uint64_t unconvertible = 0;
};

// One random sequence; returns a description of the first broken invariant.
class Sequence {
public:
    Sequence(std::uint64_t sequenceSeed, Tally& runTally) : seed(sequenceSeed), rng(sequenceSeed), tally(runTally) {}

    std::optional<std::string> run() {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        camtest::setSimCameras(BOTH_CAMERAS);
        const double rates[] = {0.0, 0.02, 0.1, 0.3};
        FaultPlan plan(rng, rates[std::uniform_int_distribution<int>(0, 3)(rng)]);
        camtest::setFaultHook([&plan](const char* function) { return plan.decide(function); });

        for (auto& object : objects) object.camera = TevraCamera::createInstance(HaiKang);
        const int steps = std::uniform_int_distribution<int>(1, kMaxSteps)(rng);
        for (int i = 0; i < steps && !failure; ++i) {
            if (std::bernoulli_distribution(0.08)(rng)) {
                changeSurroundings(plan);
            } else {
                const int which = std::uniform_int_distribution<int>(0, kObjects - 1)(rng);
                const Op op = pickOperation(objects[which].opened);
                plan.actingOn(objects[which].opened ? objects[which].openSerial : "");
                plan.takeStep();
                runOperation(which, op, plan);
            }
            checkLibraryAgrees(plan);
        }

        // Destruction with the faults still armed: it must release everything anyway.
        for (auto& object : objects) object.camera.reset();
        camtest::setFaultHook(nullptr);
        if (!failure) {
            auto counters = camtest::counters();
            if (counters.buffersLent != 0 || counters.handlesAlive != 0 || counters.devicesOpen != 0) {
                fail("after destruction: buffers lent " + std::to_string(counters.buffersLent) + ", handles alive " +
                     std::to_string(counters.handlesAlive) + ", devices open " + std::to_string(counters.devicesOpen));
            }
        }
        camtest::reset();
        return failure;
    }

private:
    void note(const std::string& line) { trace << "  " << line << "\n"; }

    void fail(const std::string& what) {
        if (failure) return;
        std::ostringstream message;
        message << "sequence seed " << seed << ": " << what << "\nsteps:\n" << trace.str();
        failure = message.str();
    }

    void check(bool condition, const std::string& what) {
        if (!condition) fail(what);
    }

    // Things that happen around the objects: cameras unplugged and plugged in
    // (only while no object has one open, so no session is left on a camera
    // that is no longer listed), odd packet sizes, a line trigger, an object
    // destroyed and made again.
    void changeSurroundings(FaultPlan& plan) {
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0: {
                if (objects[0].opened || objects[1].opened) break;
                const char* lists[] = {BOTH_CAMERAS, "", "usb3:PT-USB3:40x24:0", "gige:PT-GIGE:48x32:0"};
                const char* list = lists[std::uniform_int_distribution<int>(0, 3)(rng)];
                camtest::setSimCameras(list);
                note(std::string("cameras now \"") + list + "\"");
                break;
            }
            case 1: {
                const int sizes[] = {1500, 0, -5, static_cast<int>(CAM_E_DEVICE_LOST), 9000};
                const int size = sizes[std::uniform_int_distribution<int>(0, 4)(rng)];
                camtest::setOptimalPacketSize(GIGE_SERIAL, size);
                note("optimal packet size " + std::to_string(size));
                break;
            }
            case 2: {
                const unsigned lines[] = {0, 2, 3, 13};
                camtest::fireLineTrigger(GIGE_SERIAL, lines[std::uniform_int_distribution<int>(0, 3)(rng)]);
                note("line trigger");
                break;
            }
            default: {
                const int which = std::uniform_int_distribution<int>(0, kObjects - 1)(rng);
                plan.takeStep();
                objects[which].camera = TevraCamera::createInstance(HaiKang);  // the old one is destroyed
                objects[which].opened = false;
                objects[which].openSerial.clear();
                objects[which].lastSerial.clear();
                note("object " + std::to_string(which) + " destroyed and made again");
                break;
            }
        }
    }

    // Every operation can come in every state. An object without a camera
    // tries to open one far more often, and an open one starts grabbing more
    // often, so that sequences spend most of their steps with frames flowing;
    // triggerGrabImage without an open camera (three refusals, 60 ms of pauses)
    // is kept only one time in eight.
    Op pickOperation(bool opened) {
        static const auto weighted = [](double openWeight) {
            std::vector<double> w(kOperations, 1.0);
            w[static_cast<int>(Op::Open)] = openWeight;
            w[static_cast<int>(Op::StartGrabbing)] = 3.0;
            w[static_cast<int>(Op::GrabImage)] = 2.0;
            return std::discrete_distribution<int>(w.begin(), w.end());
        };
        static const std::discrete_distribution<int> whenClosed = weighted(12.0);
        static const std::discrete_distribution<int> whenOpen = weighted(1.0);
        auto pick = opened ? whenOpen : whenClosed;
        Op op = static_cast<Op>(pick(rng));
        while (op == Op::TriggerGrabImage && !opened && !std::bernoulli_distribution(0.125)(rng)) {
            op = static_cast<Op>(pick(rng));
        }
        return op;
    }

    const char* pickSerial() {
        // Mostly the two cameras; now and then a serial no camera has.
        const char* serials[] = {GIGE_SERIAL, GIGE_SERIAL, GIGE_SERIAL, USB3_SERIAL,      USB3_SERIAL,
                                 "pt-gige",   "PT-GIGE ",  "",          "NO-SUCH-CAMERA", nullptr};
        return serials[std::uniform_int_distribution<int>(0, 9)(rng)];
    }

    void runOperation(int which, Op op, FaultPlan& plan) {
        ObjectModel& object = objects[which];
        TevraCamera& camera = *object.camera;
        const std::string name = kOpNames[static_cast<int>(op)];
        std::string arguments;
        Status status = TevraCamera::OK;
        std::uint64_t value = 12345;
        float floatResult = 0.0f;
        bool returnsStatus = true;
        const cv::Mat before = object.image;
        const unsigned callsBefore = camtest::callCount();

        switch (op) {
            case Op::EnumerateDevices: {
                std::vector<std::string> serials{"kept"};
                status = camera.enumerateDevices(serials);
                check(serials.front() == "kept", "enumerateDevices cleared the vector");
                if (status == TevraCamera::OK) {
                    check(serials.size() > 1, "enumerateDevices returned 0 and listed nothing");
                } else {
                    check(serials.size() == 1, "enumerateDevices failed and still appended");
                }
                break;
            }
            case Op::Open: {
                const char* serial = pickSerial();
                arguments = serial ? std::string("\"") + serial + "\"" : "null";
                status = camera.open(serial);
                if (status == TevraCamera::OK) {
                    object.opened = true;
                    object.openSerial = serial;
                    object.lastSerial = serial;
                }
                break;
            }
            case Op::InitCamera: status = camera.initCamera(); break;
            case Op::GetSerialNumber: {
                returnsStatus = false;
                const std::string serial = camera.getSerialNumber();
                check(serial == object.lastSerial,
                      "getSerialNumber returned \"" + serial + "\", not \"" + object.lastSerial + "\"");
                break;
            }
            case Op::GetFrameNumber: status = camera.getFrameNumber(value); break;
            case Op::GetWidth: status = camera.getWidth(value); break;
            case Op::GetHeight: status = camera.getHeight(value); break;
            case Op::GrabImage: status = camera.grabImage(object.image); break;
            case Op::TriggerGrabImage: status = camera.triggerGrabImage(object.image); break;
            case Op::Close: status = camera.close(); break;
            case Op::Reserved1: status = camera.reserved1(); break;
            case Op::Reserved2: status = camera.reserved2(); break;
            case Op::StartGrabbing: status = camera.startGrabbing(); break;
            case Op::StopGrabbing: status = camera.stopGrabbing(); break;
            case Op::TriggerSoftware: status = camera.triggerSoftware(); break;
            case Op::SetPixelFormat: {
                const int format = std::uniform_int_distribution<int>(-1, 2)(rng);
                arguments = std::to_string(format);
                status = camera.setPixelFormat(format);
                break;
            }
            case Op::SetTriggerMode: {
                const int mode = std::uniform_int_distribution<int>(-1, 2)(rng);
                arguments = std::to_string(mode);
                status = camera.setTriggerMode(mode);
                if (mode < 0 || mode > 1) check(status == TevraCamera::NOT_FOUND, "out-of-range mode not refused");
                break;
            }
            case Op::SetTriggerSource: {
                const int selector = std::uniform_int_distribution<int>(-1, 5)(rng);
                arguments = std::to_string(selector);
                status = camera.setTriggerSource(selector);
                if (selector < 0 || selector > 4) {
                    check(status == TevraCamera::NOT_FOUND, "out-of-range selector not refused");
                }
                break;
            }
            case Op::GetExposureTime:
                returnsStatus = false;
                floatResult = camera.getExposureTime();
                break;
            case Op::SetExposureTime: {
                const float time = std::uniform_real_distribution<float>(-100.0f, 2e6f)(rng);
                arguments = std::to_string(time);
                status = camera.setExposureTime(time);
                break;
            }
            case Op::SetTriggerDelay: {
                const int delays[] = {0, 5, -1, INT_MAX, INT_MIN, 16000, 16001};
                const int delay = delays[std::uniform_int_distribution<int>(0, 6)(rng)];
                arguments = std::to_string(delay);
                status = camera.setTriggerDelay(delay);
                break;
            }
            case Op::SetGain: {
                const float gain = std::uniform_real_distribution<float>(-5.0f, 30.0f)(rng);
                arguments = std::to_string(gain);
                status = camera.setGain(gain);
                break;
            }
            case Op::GetGain:
                returnsStatus = false;
                floatResult = camera.getGain();
                break;
            case Op::Count: break;
        }

        const StepCalls calls = plan.takeStep();
        ++tally.steps;
        tally.faults += calls.failed.size();
        if (op == Op::Open && status == TevraCamera::OK) ++tally.opens;
        if ((op == Op::GrabImage || op == Op::TriggerGrabImage) && status == TevraCamera::OK) ++tally.frames;
        if (status == TevraCamera::FRAME_UNCONVERTIBLE) ++tally.unconvertible;
        std::ostringstream line;
        line << "object " << which << " " << name << "(" << arguments << ")";
        if (returnsStatus) line << " -> " << status;
        if (op == Op::GetExposureTime || op == Op::GetGain) line << " -> " << floatResult;
        for (std::size_t i = 0; i < calls.failed.size(); ++i) {
            line << (i == 0 ? "  [failed: " : ", ") << calls.failed[i] << " " << calls.failedCodes[i];
        }
        if (calls.any()) line << "]";
        note(line.str());

        if (returnsStatus) checkDocumented(op, status);
        checkRefusalsPassedOn(op, status, calls, object);
        checkOutputs(op, status, value, floatResult, before, object.image, calls);
        if (op == Op::Reserved1 || op == Op::Reserved2) {
            check(camtest::callCount() == callsBefore, name + " called the camera library");
        }
        if (op == Op::Close && !object.opened) {
            check(status == TevraCamera::OK && camtest::callCount() == callsBefore,
                  "close with nothing open returned " + std::to_string(status) + " or called the library");
        }
        if (op == Op::Close) {
            // A close refused by the stop keeps the device; any other close ends
            // with no device, whatever MV_CC_DestroyHandle reported.
            if (status == TevraCamera::OK || calls.failures("MV_CC_StopGrabbing") == 0) {
                object.opened = false;
                object.openSerial.clear();
            }
        }
    }

    // The statuses the interface documents for each operation.
    void checkDocumented(Op op, Status status) {
        const bool ok = status == TevraCamera::OK;
        const bool library = camIsLibraryCode(status);
        bool documented = false;
        switch (op) {
            case Op::EnumerateDevices: documented = ok || status == TevraCamera::NO_DEVICE; break;
            case Op::Open:
                documented = ok || library || status == TevraCamera::NOT_FOUND || status == TevraCamera::NO_DEVICE ||
                             status == TevraCamera::OPEN_FAILED;
                break;
            case Op::InitCamera:
            case Op::Reserved1:
            case Op::Reserved2:
            case Op::SetPixelFormat: documented = ok; break;
            case Op::GrabImage:
            case Op::TriggerGrabImage: documented = ok || library || status == TevraCamera::FRAME_UNCONVERTIBLE; break;
            case Op::SetTriggerMode:
            case Op::SetTriggerSource: documented = ok || library || status == TevraCamera::NOT_FOUND; break;
            default: documented = ok || library; break;
        }
        check(documented,
              std::string(kOpNames[static_cast<int>(op)]) + " returned undocumented status " + std::to_string(status));
    }

    // A refused library call whose status the operation reports must not come
    // back as 0.
    void checkRefusalsPassedOn(Op op, Status status, const StepCalls& calls, const ObjectModel& object) {
        auto mustFail = [&](bool refused, const char* why) {
            if (refused) check(status != TevraCamera::OK, std::string("refused ") + why + " reported as 0");
        };
        switch (op) {
            case Op::EnumerateDevices: mustFail(calls.failures("MV_CC_EnumDevices") > 0, "MV_CC_EnumDevices"); break;
            case Op::Open:
                for (const char* function : {"MV_CC_EnumDevicesUntil", "MV_CC_CreateHandle", "MV_CC_OpenDevice",
                                             "MV_CC_GetOptimalPacketSize", "MV_CC_SetIntValueEx"}) {
                    mustFail(calls.failures(function) > 0, function);
                }
                break;
            case Op::GetFrameNumber:
            case Op::GetWidth:
            case Op::GetHeight:
            case Op::GrabImage: mustFail(calls.failures("MV_CC_GetImageBuffer") > 0, "MV_CC_GetImageBuffer"); break;
            case Op::TriggerGrabImage:
                mustFail(calls.failures("MV_CC_SetCommandValue") == 3, "software trigger, three times");
                mustFail(calls.failures("MV_CC_GetImageBuffer") == 3, "MV_CC_GetImageBuffer, three times");
                break;
            case Op::Close:
                if (object.opened || calls.failures("MV_CC_StopGrabbing") > 0) {
                    mustFail(calls.failures("MV_CC_StopGrabbing") > 0, "MV_CC_StopGrabbing");
                    mustFail(calls.failures("MV_CC_DestroyHandle") > 0, "MV_CC_DestroyHandle");
                }
                break;
            case Op::StartGrabbing: mustFail(calls.failures("MV_CC_StartGrabbing") > 0, "MV_CC_StartGrabbing"); break;
            case Op::StopGrabbing: mustFail(calls.failures("MV_CC_StopGrabbing") > 0, "MV_CC_StopGrabbing"); break;
            case Op::TriggerSoftware:
                mustFail(calls.failures("MV_CC_SetCommandValue") > 0, "MV_CC_SetCommandValue");
                break;
            case Op::SetTriggerMode:
            case Op::SetTriggerSource:
            case Op::SetExposureTime:
            case Op::SetGain: mustFail(calls.failures("MV_CC_SetEnumValue") > 0, "MV_CC_SetEnumValue"); break;
            case Op::SetTriggerDelay: mustFail(calls.failures("MV_CC_SetFloatValue") > 0, "MV_CC_SetFloatValue"); break;
            default: break;
        }
        // A setter that stops at the first refusal returns exactly that refusal.
        if ((op == Op::SetExposureTime || op == Op::SetGain || op == Op::StartGrabbing) && !calls.failedCodes.empty()) {
            check(status == static_cast<Status>(calls.failedCodes.front()),
                  "first refusal " + std::to_string(calls.failedCodes.front()) + " not the result");
        }
    }

    void checkOutputs(Op op, Status status, std::uint64_t value, float floatResult, const cv::Mat& before,
                      const cv::Mat& after, const StepCalls& calls) {
        const bool ok = status == TevraCamera::OK;
        switch (op) {
            case Op::GetFrameNumber:
            case Op::GetWidth:
            case Op::GetHeight:
                if (!ok) check(value == 0, "failed query left value " + std::to_string(value));
                if (ok && op != Op::GetFrameNumber) check(value <= 0xFFFF, "width or height above 16 bits");
                break;
            case Op::GrabImage:
            case Op::TriggerGrabImage:
                if (ok) {
                    check(
                        !after.empty() && (after.type() == CV_8UC1 || after.type() == CV_8UC3) && after.isContinuous(),
                        "grab returned 0 without a Mono8 or BGR image");
                } else {
                    check(after.data == before.data && after.rows == before.rows && after.cols == before.cols &&
                              after.type() == before.type(),
                          "failed grab changed the image");
                }
                break;
            case Op::GetExposureTime:
            case Op::GetGain:
                check(std::isfinite(floatResult), "float query not finite");
                if (calls.failures("MV_CC_GetFloatValue") > 0) check(floatResult == 0.0f, "refused query not 0.0");
                break;
            default: break;
        }
    }

    void checkLibraryAgrees(const FaultPlan& plan) {
        std::size_t opened = 0;
        for (auto& object : objects) opened += object.opened ? 1 : 0;
        auto counters = camtest::counters();
        check(counters.handlesAlive == opened && counters.devicesOpen == opened,
              "objects open " + std::to_string(opened) + " but handles alive " + std::to_string(counters.handlesAlive) +
                  ", devices open " + std::to_string(counters.devicesOpen));
        check(counters.buffersLent <= plan.freeFailures(), "buffers lent " + std::to_string(counters.buffersLent) +
                                                               " after " + std::to_string(plan.freeFailures()) +
                                                               " refused MV_CC_FreeImageBuffer");
    }

    const std::uint64_t seed;
    std::mt19937_64 rng;
    Tally& tally;
    ObjectModel objects[kObjects];
    std::ostringstream trace;
    std::optional<std::string> failure;
};

// splitmix64: well-spread sequence seeds from one base seed.
std::uint64_t sequenceSeed(std::uint64_t base, std::uint64_t index) {
    std::uint64_t z = base + 0x9E3779B97F4A7C15ull * (index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 0);
}

// The library logs every refusal; the property test keeps its output readable.
class QuietLog {
public:
    QuietLog() : previous(tevralog::level()) { tevralog::setLevel(tevralog::Level::Off); }
    ~QuietLog() { tevralog::setLevel(previous); }

private:
    tevralog::Level previous;
};

}  // namespace

TEST(FaultPropertyTest, RandomSequencesKeepEveryInvariant) {
    const std::uint64_t base =
        environmentNumber("TEVRA_PROPERTY_SEED", std::random_device{}() * 0x100000001ull ^ std::random_device{}());
    const std::uint64_t sequences = environmentNumber("TEVRA_PROPERTY_SEQUENCES", kDefaultSequences);
    std::printf("fault property test: %" PRIu64 " sequences, TEVRA_PROPERTY_SEED=%" PRIu64 "\n", sequences, base);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(base));
    QuietLog quiet;

    Tally tally;
    std::uint64_t run = 0;
    for (; run < sequences; ++run) {
        auto failure = Sequence(sequenceSeed(base, run), tally).run();
        if (failure) {
            ADD_FAILURE() << *failure << "(run TEVRA_PROPERTY_SEED=" << base << "; sequence " << run << ")";
            break;
        }
    }
    std::printf("fault property test: %" PRIu64 " sequences passed: %" PRIu64 " operations, %" PRIu64
                " library calls failed, %" PRIu64 " opens, %" PRIu64 " frames delivered, %" PRIu64
                " frames unconvertible\n",
                run, tally.steps, tally.faults, tally.opens, tally.frames, tally.unconvertible);
}

// Sequence seeds replayed on every run: ones that once broke an invariant, and
// a few more. A seed stands for the sequence that this file draws from it, so a
// change to how sequences are drawn means finding these seeds again.
class FaultPropertySeedTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(FaultPropertySeedTest, SequenceKeepsEveryInvariant) {
    QuietLog quiet;
    Tally tally;
    auto failure = Sequence(GetParam(), tally).run();
    EXPECT_FALSE(failure.has_value()) << failure.value_or("");
}

const std::uint64_t kRegressionSeeds[] = {
    2092789425003139053u,  // open on a packet size of -5 returned -5 (LibraryAnswersTest)
    197558726815315921u,   // the same, after 29 steps with refused calls
    1,
    2,
    3,
};

INSTANTIATE_TEST_SUITE_P(FixedSeeds, FaultPropertySeedTest, ::testing::ValuesIn(kRegressionSeeds));
