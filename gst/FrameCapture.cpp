#include "FrameCapture.h"

#include <algorithm>

#include <tevrahost/StatusText.h>

#include "TevraCameraExtensions.h"

namespace tevragst {
namespace {

// Frames waiting for the streaming thread; more would only add latency.
constexpr std::size_t kQueueDepth = 2;
// Images alive at once: the queue, the one being filled, and what downstream
// holds. Beyond this the capture thread waits for one to come back.
constexpr std::size_t kMaxImages = 16;
// How long the capture thread waits for a trigger or a free image before it
// looks at `stopping` again.
constexpr std::chrono::milliseconds kSlice{10};
// Intervals the period is the median of: enough that a burst of frames the
// transport had queued at the start does not pass for the camera's rate.
constexpr std::size_t kPeriodSamples = 31;
// The longest a start waits for a stopped capture to close its camera: one
// fetch of the library (1 s) and a close, with room to spare.
constexpr std::chrono::milliseconds kRetiringWait{5000};

// Captures that were stopped and may still be closing their camera.
std::mutex retiringLock;
std::vector<std::weak_ptr<FrameCapture>> retiring;

// The stopped captures still alive, of `serial` (all when it is empty); the
// list keeps only the living.
std::vector<std::shared_ptr<FrameCapture>> retiringCaptures(const std::string& serial) {
    std::vector<std::shared_ptr<FrameCapture>> found;
    std::lock_guard<std::mutex> lock(retiringLock);
    std::vector<std::weak_ptr<FrameCapture>> alive;
    for (auto& weak : retiring) {
        auto capture = weak.lock();
        if (!capture) continue;
        alive.push_back(capture);
        if (serial.empty() || capture->serial() == serial) found.push_back(std::move(capture));
    }
    retiring = std::move(alive);
    return found;
}

// A stopped capture's thread runs on detached until its fetch returns and it
// closes the camera. At exit it is waited for: were it still converting a frame
// when OpenCV's thread-local storage goes (after this plugin's statics, as
// OpenCV was loaded before it), the process would abort, as gst-launch-1.0
// did ending after num-buffers on a busy machine. Defined after `retiring`, so
// destroyed before it.
struct RetiringAtExit {
    ~RetiringAtExit() {
        for (auto& capture : retiringCaptures("")) capture->waitFinished(kRetiringWait);
    }
} retiringAtExit;

int sourceSelector(Trigger trigger) {
    switch (trigger) {
        case Trigger::Software: return TevraCamera::TRIGGER_SOURCE_SOFTWARE;
        case Trigger::Line0: return TevraCamera::TRIGGER_SOURCE_LINE0;
        case Trigger::Line2: return TevraCamera::TRIGGER_SOURCE_LINE2;
        case Trigger::Line3: return TevraCamera::TRIGGER_SOURCE_LINE3;
        case Trigger::Source13: return TevraCamera::TRIGGER_SOURCE_13;
        case Trigger::Off: break;
    }
    return -1;
}

std::string describe(const char* what, Status status) { return std::string(what) + ": " + tevra::statusBrief(status); }

// What the camera's features say of the frames it will send; fields stay
// empty where it does not answer (the first frame then tells).
CameraFormat readFormat(TevraCamera& camera) {
    CameraFormat format;
    tevra::getIntFeature(camera, "Width", format.width);
    tevra::getIntFeature(camera, "Height", format.height);
    tevra::getEnumFeature(camera, "PixelFormat", format.pixelFormat);
    tevra::FeatureRange range;
    if (tevra::getFeatureRange(camera, "PixelFormat", range) == TevraCamera::OK) format.pixelFormats = range.entries;
    return format;
}

}  // namespace

FrameCapture::FrameCapture(std::shared_ptr<TevraCamera> camera, std::string serial, Trigger triggerMode, bool reconnect,
                           Clock now)
    : cameraSerial(serial), trigger(triggerMode), reconnecting(reconnect), clock(std::move(now)) {
    tevra::ReconnectOptions options;
    options.reconnectOnLoss = reconnect;
    // Told on the capture thread; the element posts them from its own.
    options.onEvent = [this](tevra::ReconnectEvent event, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({event, line});
        if (event == tevra::ReconnectEvent::Back) gap = true;
        changed.notify_all();
    };
    device = std::make_unique<tevra::ReconnectingCamera>(std::move(camera), std::move(serial), std::move(options));
}

FrameCapture::~FrameCapture() = default;

void FrameCapture::awaitRetiring(const std::string& serial) {
    for (auto& capture : retiringCaptures(serial)) capture->waitFinished(kRetiringWait);
}

std::shared_ptr<FrameCapture> FrameCapture::start(const CaptureSettings& settings, Clock clock, StartFailure& failure) {
    std::string& error = failure.text;
    // A camera admits one host at a time: a capture stopped a moment ago may
    // still be closing it.
    awaitRetiring(settings.serial);
    std::shared_ptr<TevraCamera> camera = TevraCamera::createInstance(HaiKang);
    if (!camera) {
        error = "no camera object";
        return nullptr;
    }
    std::string serial = settings.serial;
    if (serial.empty()) {
        std::vector<std::string> serials;
        const Status listed = camera->enumerateDevices(serials);
        if (listed != TevraCamera::OK || serials.empty()) {
            error = describe("no camera found", listed == TevraCamera::OK ? TevraCamera::NO_DEVICE : listed);
            return nullptr;
        }
        serial = serials.front();
    }
    std::shared_ptr<FrameCapture> capture(
        new FrameCapture(camera, serial, settings.trigger, settings.reconnect, std::move(clock)));
    tevra::ReconnectingCamera& device = *capture->device;
    const Status opened = device.open();
    if (opened != TevraCamera::OK) {
        error = describe(("cannot open camera '" + serial + "'").c_str(), opened);
        return nullptr;
    }
    // The settings in the order a camera accepts them, kept for a reconnect; a
    // refusal is an error, so that the element never streams with settings
    // other than those asked.
    if (settings.pixelFormat) device.setPixelFormat(*settings.pixelFormat);
    Status status = device.setTriggerMode(settings.trigger == Trigger::Off ? TevraCamera::TRIGGER_MODE_OFF
                                                                           : TevraCamera::TRIGGER_MODE_ON);
    if (status == TevraCamera::OK && settings.trigger != Trigger::Off) {
        status = device.setTriggerSource(sourceSelector(settings.trigger));
    }
    if (status != TevraCamera::OK) {
        error = describe(("camera '" + serial + "' refused the trigger setting").c_str(), status);
        device.close();
        return nullptr;
    }
    if (settings.exposureUs && (status = device.setExposureTime(*settings.exposureUs)) != TevraCamera::OK) {
        error = describe(("camera '" + serial + "' refused the exposure time").c_str(), status);
        device.close();
        return nullptr;
    }
    if (settings.gain && (status = device.setGain(*settings.gain)) != TevraCamera::OK) {
        error = describe(("camera '" + serial + "' refused the gain").c_str(), status);
        device.close();
        return nullptr;
    }
    for (const FeatureSetting& feature : settings.features) {
        if (tevra::setFeature(device.camera(), feature.name.c_str(), feature.value.c_str()) != TevraCamera::OK) {
            error = "Camera '" + serial + "' refused features: " + tevra::lastRefusal(device.camera());
            failure.refusedSetting = true;
            device.close();
            return nullptr;
        }
    }
    capture->startFormat = readFormat(device.camera());
    if ((status = device.startGrabbing()) != TevraCamera::OK) {
        error = describe(("camera '" + serial + "' does not start grabbing").c_str(), status);
        device.close();
        return nullptr;
    }
    std::thread(&FrameCapture::run, capture).detach();
    return capture;
}

void FrameCapture::run(std::shared_ptr<FrameCapture> self) { self->captureLoop(); }

void FrameCapture::captureLoop() {
    while (!stopping.load()) {
        if (trigger == Trigger::Software && !awaitTrigger()) break;
        cv::Mat image;
        if (!takeFreeImage(image)) break;
        if (trigger == Trigger::Software) {
            const Status fired = device->camera().triggerSoftware();
            // Reconnecting, the grab below waits for the camera to come back.
            if (fired == TevraCamera::DEVICE_LOST && !reconnecting) {
                lost.store(fired);
                recycle(std::move(image));
                break;
            }
        }
        tevra::FrameInfo info;
        const Status status = device->grabFrame(image, info);
        const std::uint64_t arrival = clock();
        if (status == TevraCamera::OK) {
            onFrame(std::move(image), std::move(info), arrival);
            continue;
        }
        recycle(std::move(image));
        std::lock_guard<std::mutex> lock(mutex);
        if (status == TevraCamera::DEVICE_LOST) {
            lost.store(status);
            break;
        }
        if (status == TevraCamera::TIMEOUT) {
            ++counted.timeouts;
        } else {
            ++counted.incomplete;  // a frame that came but was not whole or not convertible
            ++sequence;
            gap = true;
        }
    }
    device->stopGrabbing();
    device->close();
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
}

bool FrameCapture::awaitTrigger() {
    std::unique_lock<std::mutex> lock(mutex);
    while (pendingTriggers == 0) {
        if (stopping.load()) return false;
        changed.wait_for(lock, kSlice);
    }
    --pendingTriggers;
    return true;
}

bool FrameCapture::takeFreeImage(cv::Mat& image) {
    std::unique_lock<std::mutex> lock(mutex);
    while (freeImages.empty() && imagesOut >= kMaxImages) {
        if (stopping.load()) return false;
        changed.wait_for(lock, kSlice);
    }
    if (!freeImages.empty()) {
        image = std::move(freeImages.back());
        freeImages.pop_back();
    }
    ++imagesOut;  // an empty image is allocated by the first grab into it
    return true;
}

void FrameCapture::onFrame(cv::Mat&& image, tevra::FrameInfo&& info, std::uint64_t arrival) {
    std::lock_guard<std::mutex> lock(mutex);
    notePeriod(arrival);
    if (ready.size() >= kQueueDepth) {
        freeImages.push_back(std::move(ready.front().image));
        --imagesOut;
        ready.pop_front();
        // Before the element's first pull (a live source paused) frames are
        // not wanted, and their loss is neither counted nor a gap.
        // The gap is before the frame that is now first.
        if (consuming) {
            ++counted.dropped;
            if (ready.empty()) {
                gap = true;
            } else {
                ready.front().afterGap = true;
            }
        }
    }
    ready.push_back(CapturedFrame{std::move(image), std::move(info), arrival, ++sequence, gap});
    gap = false;
    ++counted.frames;
    changed.notify_all();
}

void FrameCapture::notePeriod(std::uint64_t arrival) {
    if (trigger != Trigger::Off) return;
    if (lastArrival != 0 && arrival > lastArrival) {
        intervals.push_back(arrival - lastArrival);
        if (intervals.size() > kPeriodSamples) intervals.pop_front();
    }
    lastArrival = arrival;
}

std::uint64_t FrameCapture::framePeriod() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (intervals.empty()) return 0;
    std::vector<std::uint64_t> sorted(intervals.begin(), intervals.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

FrameCapture::Next FrameCapture::next(CapturedFrame& out, std::chrono::milliseconds slice) {
    std::unique_lock<std::mutex> lock(mutex);
    consuming = true;
    if (ready.empty() && lost.load() == TevraCamera::OK) changed.wait_for(lock, slice);
    if (!ready.empty()) {
        out = std::move(ready.front());
        ready.pop_front();
        return Next::Frame;
    }
    return lost.load() != TevraCamera::OK ? Next::Lost : Next::Nothing;
}

void FrameCapture::requestTrigger() {
    std::lock_guard<std::mutex> lock(mutex);
    ++pendingTriggers;
    changed.notify_all();
}

void FrameCapture::stop() {
    device->requestStop();  // ends a wait for a lost camera within 50 ms
    if (!stopping.exchange(true)) {
        std::lock_guard<std::mutex> lock(retiringLock);
        retiring.push_back(weak_from_this());
    }
    std::lock_guard<std::mutex> lock(mutex);
    changed.notify_all();
}

bool FrameCapture::waitFinished(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, wait, [this] { return finished; });
}

void FrameCapture::recycle(cv::Mat&& image) {
    std::lock_guard<std::mutex> lock(mutex);
    --imagesOut;
    if (!finished && !image.empty()) freeImages.push_back(std::move(image));
    changed.notify_all();
}

CaptureCounters FrameCapture::counters() const {
    std::lock_guard<std::mutex> lock(mutex);
    CaptureCounters now = counted;
    now.reconnects = device->reconnects();
    return now;
}

std::vector<FrameCapture::Event> FrameCapture::takeEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Event> taken(events.begin(), events.end());
    events.clear();
    return taken;
}

}  // namespace tevragst
