#include "PyCamera.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <tevrahost/SettingsFile.h>
#include <tevrahost/TriggerNames.h>

#include "TevraCameraExtensions.h"

#include "CameraError.h"
#include "CameraSettings.h"
#include "FrameArray.h"
#include "PixelFormatSetting.h"
#include "ReconnectOptions.h"

namespace py = pybind11;

namespace tevrapy {
namespace {

// The flag of a UMatData whose memory its Mat does not free. Plain ints:
// OpenCV's operators on the flag enumeration would form values outside it.
constexpr int kNotOwned = static_cast<int>(cv::UMatData::USER_ALLOCATED);

// The trigger source's selector; raises ValueError, naming every source, for another name.
int triggerSourceSelector(const std::string& name) {
    if (const std::optional<int> selector = tevra::triggerSourceSetting(name)) return *selector;
    std::string accepted;
    for (const tevra::TriggerSourceName& source : tevra::triggerSourceNames()) {
        accepted += accepted.empty() ? "" : ", ";
        accepted += std::string("'") + source.name + "'";
    }
    throw py::value_error("trigger_source '" + name + "' is not one of " + accepted);
}

// The frame's geometry as plain integers, comparable without the GIL.
struct Geometry {
    int rows = 0;
    int cols = 0;
    int channels = 0;
    int depth = -1;
    bool operator==(const Geometry& other) const {
        return rows == other.rows && cols == other.cols && channels == other.channels && depth == other.depth;
    }
};

Geometry geometryOf(const cv::Mat& image) {
    if (image.dims != 2 || !image.isContinuous()) return {};
    return {image.rows, image.cols, image.channels(), image.depth()};
}

std::size_t bytesOf(const Geometry& geometry) {
    const std::size_t element = geometry.depth == CV_16U ? 2 : 1;
    return std::size_t(geometry.rows) * std::size_t(geometry.cols) * std::size_t(geometry.channels) * element;
}

// What `out` must be to receive a frame: a writable C-contiguous uint8 or
// uint16 array of shape (H, W) or (H, W, 3). Raises TypeError or ValueError.
Geometry outGeometry(const py::object& out, const char* operation) {
    if (!py::isinstance<py::array>(out)) {
        throw py::type_error(std::string(operation) + ": out must be a numpy.ndarray, not " +
                             py::str(py::type::handle_of(out).attr("__name__")).cast<std::string>());
    }
    auto array = py::reinterpret_borrow<py::array>(out);
    const std::string prefix = std::string(operation) + ": out ";
    if (!array.writeable()) throw py::value_error(prefix + "is read-only");
    if (!(array.flags() & py::array::c_style)) throw py::value_error(prefix + "is not C-contiguous");
    Geometry geometry;
    if (array.dtype().equal(py::dtype::of<std::uint8_t>())) {
        geometry.depth = CV_8U;
    } else if (array.dtype().equal(py::dtype::of<std::uint16_t>())) {
        geometry.depth = CV_16U;
    } else {
        throw py::value_error(prefix + "has dtype " + py::str(array.dtype().attr("name")).cast<std::string>() +
                              ", not uint8 or uint16");
    }
    const bool oneChannel = array.ndim() == 2;
    const bool threeChannels = array.ndim() == 3 && array.shape(2) == 3;
    if (!oneChannel && !threeChannels) {
        throw py::value_error(prefix + "must have shape (H, W) or (H, W, 3), not " +
                              py::str(py::tuple(array.attr("shape"))).cast<std::string>());
    }
    geometry.rows = static_cast<int>(array.shape(0));
    geometry.cols = static_cast<int>(array.shape(1));
    geometry.channels = oneChannel ? 1 : 3;
    if (array.shape(0) > INT32_MAX || array.shape(1) > INT32_MAX || geometry.rows == 0 || geometry.cols == 0) {
        throw py::value_error(prefix + "has an unusable size");
    }
    return geometry;
}

std::string describeGeometry(const Geometry& geometry) {
    std::string text = "(" + std::to_string(geometry.rows) + ", " + std::to_string(geometry.cols);
    if (geometry.channels != 1) text += ", " + std::to_string(geometry.channels);
    return text + (geometry.depth == CV_16U ? ") uint16" : ") uint8");
}

std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

[[noreturn]] void throwMismatch(const char* operation, const Geometry& frame, const Geometry& out) {
    throw py::value_error(std::string(operation) + ": the frame is " + describeGeometry(frame) + " but out is " +
                          describeGeometry(out) + "; out was left as it was");
}

}  // namespace

PyCamera::PyCamera(const std::string& serial, bool reconnect, double reconnectTimeout, double reconnectInterval)
    : camera(TevraCamera::createInstance(HaiKang)) {
    const std::string operation = "open('" + serial + "')";
    if (!camera) throw CameraFailure(TevraCamera::OPEN_FAILED, operation, "no camera object for this back end");
    reconnecting = std::make_unique<tevra::ReconnectingCamera>(
        camera, serial, reconnectOptions(reconnect, reconnectTimeout, reconnectInterval));
    check(withCamera([&](TevraCamera&) { return reconnecting->open(); }), operation);
}

PyCamera::~PyCamera() {
    // Runs with the GIL held: nothing else can use this object any more, and
    // closing a simulated or real camera takes milliseconds.
    if (camera) camera->close();
}

void PyCamera::close() {
    check(withCamera([this](TevraCamera&) { return reconnecting->close(); }), "close()");
}

void PyCamera::reopen() {
    check(withCamera([this](TevraCamera&) { return reconnecting->reopen(); }), "reopen()");
}

void PyCamera::init() {
    check(withCamera([this](TevraCamera&) { return reconnecting->initCamera(); }), "init()");
}

void PyCamera::start() {
    check(withCamera([this](TevraCamera&) { return reconnecting->startGrabbing(); }), "start()");
}

void PyCamera::stop() {
    check(withCamera([this](TevraCamera&) { return reconnecting->stopGrabbing(); }), "stop()");
}

void PyCamera::trigger() {
    check(withCamera([](TevraCamera& c) { return c.triggerSoftware(); }), "trigger()");
}

Status PyCamera::fetch(cv::Mat& image, bool fireTrigger) {
    return fireTrigger ? reconnecting->triggerGrab(image) : reconnecting->grab(image);
}

py::array PyCamera::grab(const py::object& out) {
    return out.is_none() ? fetchNew(false, "grab()") : fetchInto(out, false, "grab(out=...)");
}

py::array PyCamera::triggerGrab(const py::object& out) {
    return out.is_none() ? fetchNew(true, "trigger_grab()") : fetchInto(out, true, "trigger_grab(out=...)");
}

GrabbedFrame PyCamera::grabFrame(bool fireTrigger) {
    const char* operation = fireTrigger ? "trigger_grab_frame()" : "grab_frame()";
    cv::Mat image;  // a new buffer for the new array alone, as in fetchNew
    tevra::FrameInfo info;
    const Status status = withCamera([&](TevraCamera&) {
        return fireTrigger ? reconnecting->triggerGrabFrame(image, info) : reconnecting->grabFrame(image, info);
    });
    raisePendingPythonError();
    check(status, operation);
    return GrabbedFrame{toArray(std::move(image), operation), std::move(info)};
}

py::array PyCamera::fetchNew(bool fireTrigger, const char* operation) {
    // An empty Mat each time: the library allocates a buffer that only the new
    // array will reference, so arrays returned earlier are never overwritten.
    cv::Mat image;
    const Status status = withCamera([&](TevraCamera&) { return fetch(image, fireTrigger); });
    raisePendingPythonError();
    check(status, operation);
    return toArray(std::move(image), operation);
}

// Two ways into `out`:
// - in place, when `out` is the whole of an array this module made (a frame a
//   grab returned): its buffer is a plain cv::Mat owning its memory alone, which
//   the library fills directly, so nothing is allocated or copied;
// - otherwise the library fills the camera's reusable `scratch` Mat and the
//   frame is copied into `out`.
// The in-place Mat is marked as not owning its memory while the library holds
// it: should the library give it a new buffer (a frame of another size, or a
// library that fills only buffers it owns outright), the old one is not freed
// under the array that views it, and the frame is copied instead.
py::array PyCamera::fetchInto(const py::object& out, bool fireTrigger, const char* operation) {
    const Geometry wanted = outGeometry(out, operation);
    auto array = py::reinterpret_borrow<py::array>(out);
    unsigned char* target = static_cast<unsigned char*>(array.mutable_data());

    FrameBuffer* frame = inPlaceRefused ? nullptr : frameBufferBehind(array);
    if (frame != nullptr && frame->lent.exchange(true)) frame = nullptr;  // another grab is filling it
    if (frame != nullptr && !(viewsWhole(*frame, array) && frame->image.u != nullptr && frame->image.u->refcount == 1 &&
                              frame->image.u->currAllocator == cv::Mat::getStdAllocator())) {
        frame->lent = false;
        frame = nullptr;
    }

    Status status = TevraCamera::OK;
    Geometry delivered;
    bool copied = false;
    if (frame != nullptr) {
        bool replaced = false;
        status = withCamera([&](TevraCamera&) {
            cv::UMatData* owner = frame->image.u;
            unsigned char* memory = owner->origdata;  // what OpenCV allocated, and will not free now
            owner->flags = static_cast<cv::UMatData::MemoryFlag>(static_cast<int>(owner->flags) | kNotOwned);
            const Status fetched = fetch(frame->image, fireTrigger);
            replaced = frame->image.data != target;
            if (!replaced) {
                owner->flags = static_cast<cv::UMatData::MemoryFlag>(static_cast<int>(owner->flags) & ~kNotOwned);
                return fetched;
            }
            // The old header is gone and its memory is now the array's alone.
            frame->orphan = memory;
            delivered = geometryOf(frame->image);
            if (fetched == TevraCamera::OK && delivered == wanted) {
                std::memcpy(target, frame->image.data, bytesOf(wanted));
                copied = true;
                inPlaceRefused = true;
            }
            scratch = std::move(frame->image);
            frame->image = cv::Mat();
            return fetched;
        });
        frame->lent = false;
        raisePendingPythonError();
        check(status, operation);
        if (replaced && !copied) throwMismatch(operation, delivered, wanted);
        return array;
    }

    status = withCamera([&](TevraCamera&) {
        const Status fetched = fetch(scratch, fireTrigger);
        delivered = geometryOf(scratch);
        if (fetched == TevraCamera::OK && delivered == wanted) {
            std::memcpy(target, scratch.data, bytesOf(wanted));
            copied = true;
        }
        return fetched;
    });
    raisePendingPythonError();
    check(status, operation);
    if (!copied) throwMismatch(operation, delivered, wanted);
    return array;
}

std::string PyCamera::refusalOf(TevraCamera& camera) { return tevra::lastRefusal(camera); }

void PyCamera::applySetting(const std::string& operation, const std::function<Status()>& set,
                            const std::function<std::string(TevraCamera&)>& sentenceOf) {
    std::string sentence;
    const Status status = withCamera([&](TevraCamera& c) {
        const Status done = set();
        if (done != TevraCamera::OK) sentence = sentenceOf(c);
        return done;
    });
    if (status != TevraCamera::OK) throw CameraFailure(status, operation, sentence);
}

std::string PyCamera::readEntry(const char* feature, const char* operation) {
    std::string entry;
    run(operation, [&](TevraCamera& c) { return tevra::getEnumFeature(c, feature, entry); });
    return entry;
}

std::string PyCamera::serial() {
    return withCamera([](TevraCamera& c) { return c.getSerialNumber(); });
}

float PyCamera::exposureTime() {
    return withCamera([](TevraCamera& c) { return c.getExposureTime(); });
}

void PyCamera::setExposureTime(float microseconds) {
    applySetting(
        "exposure_time = " + formatNumber(microseconds), [&] { return reconnecting->setExposureTime(microseconds); },
        [&](TevraCamera& c) {
            return numberRefusal(c, {"ExposureTime", "ExposureTimeAbs"}, microseconds);
        });
}

float PyCamera::gain() {
    return withCamera([](TevraCamera& c) { return c.getGain(); });
}

void PyCamera::setGain(float value) {
    applySetting(
        "gain = " + formatNumber(value), [&] { return reconnecting->setGain(value); },
        [&](TevraCamera& c) {
            return numberRefusal(c, {"Gain", "GainAbs", "GainRaw"}, value);
        });
}

std::string PyCamera::pixelFormat() { return entryAsProperty(readEntry("PixelFormat", "pixel_format")); }

// setPixelFormat only logs a format that the camera lacks or refuses, so the
// camera's PixelFormat tells whether it took; when not, the entry written by
// name gives the camera's sentence (not one of its entries, or locked).
void PyCamera::setPixelFormat(const std::string& name) {
    const tevra::PixelFormatChoice choice = pixelFormatSetting(name);
    run("pixel_format = '" + name + "'", [&](TevraCamera& c) {
        reconnecting->setPixelFormat(choice.setting);
        std::string entry;
        if (const Status read = tevra::getEnumFeature(c, "PixelFormat", entry)) return read;
        if (pixelFormatTaken(choice, entry)) return TevraCamera::OK;
        return tevra::setEnumFeature(c, "PixelFormat", choice.pfncName);
    });
}

bool PyCamera::triggerMode() { return readEntry("TriggerMode", "trigger_mode") == "On"; }

void PyCamera::setTriggerMode(bool on) {
    applySetting(
        std::string("trigger_mode = ") + (on ? "True" : "False"),
        [&] { return reconnecting->setTriggerMode(on ? TevraCamera::TRIGGER_MODE_ON : TevraCamera::TRIGGER_MODE_OFF); },
        [&](TevraCamera& c) { return entryRefusal(c, "TriggerMode", on ? "On" : "Off"); });
}

std::string PyCamera::triggerSource() { return entryAsProperty(readEntry("TriggerSource", "trigger_source")); }

void PyCamera::setTriggerSource(const std::string& name) {
    const int selector = triggerSourceSelector(name);
    applySetting(
        "trigger_source = '" + name + "'", [&] { return reconnecting->setTriggerSource(selector); },
        [&](TevraCamera& c) { return entryRefusal(c, "TriggerSource", triggerSourceEntry(name)); });
}

double PyCamera::triggerDelay() {
    double microseconds = 0;
    run("trigger_delay_ms", [&](TevraCamera& c) {
        const std::string name = firstFeature(c, {"TriggerDelay", "TriggerDelayAbs"});
        return tevra::getFloatFeature(c, name.empty() ? "TriggerDelay" : name.c_str(), microseconds);
    });
    return microseconds / 1000.0;
}

void PyCamera::setTriggerDelay(int milliseconds) {
    applySetting(
        "trigger_delay_ms = " + std::to_string(milliseconds),
        [&] { return reconnecting->setTriggerDelay(milliseconds); },
        [&](TevraCamera& c) {
            return numberRefusal(c, {"TriggerDelay", "TriggerDelayAbs"}, milliseconds * 1000.0);
        });
}

// The file is written and read by Python, so that its failures are the
// OSError they are; the camera's part goes through the host support.
void PyCamera::saveSettings(const std::string& path) {
    std::vector<tevra::SavedSetting> settings;
    run("save_settings('" + path + "')", [&](TevraCamera& c) { return tevra::readSettings(c, settings); });
    const std::string text = tevra::settingsText(settings, serial());
    // Whole under a temporary name, then renamed: a failed write leaves an
    // earlier file as it was.
    const py::object file = py::module_::import("pathlib").attr("Path");
    const std::string partial = path + ".partial";
    file(partial).attr("write_text")(text, py::arg("encoding") = "utf-8");
    py::module_::import("os").attr("replace")(partial, path);
}

py::list PyCamera::loadSettings(const std::string& path) {
    const std::string text = py::module_::import("pathlib")
                                 .attr("Path")(path)
                                 .attr("read_text")(py::arg("encoding") = "utf-8")
                                 .cast<std::string>();
    std::vector<tevra::SavedSetting> settings;
    std::string error;
    if (!tevra::parseSettings(text, settings, error)) throw py::value_error(path + ": " + error);
    const std::vector<tevra::RefusedSetting> refused =
        withCamera([&](TevraCamera& c) { return tevra::applySettings(c, settings); });
    py::list records;
    const py::object record = py::module_::import("tevracamera").attr("RefusedSetting");
    for (const auto& r : refused) records.append(record(r.name, r.value, r.reason));
    return records;
}

std::uint64_t PyCamera::frameNumber() {
    std::uint64_t value = 0;
    check(withCamera([&](TevraCamera& c) { return c.getFrameNumber(value); }), "frame_number");
    return value;
}

std::int64_t PyCamera::width() {
    std::int64_t value = 0;
    run("width", [&](TevraCamera& c) { return tevra::getIntFeature(c, "Width", value); });
    return value;
}

std::int64_t PyCamera::height() {
    std::int64_t value = 0;
    run("height", [&](TevraCamera& c) { return tevra::getIntFeature(c, "Height", value); });
    return value;
}

std::vector<std::string> listCameras() {
    std::vector<std::string> serials;
    Status status = TevraCamera::OK;
    {
        py::gil_scoped_release released;
        auto camera = TevraCamera::createInstance(HaiKang);
        if (camera) status = camera->enumerateDevices(serials);
    }
    if (status == TevraCamera::NO_DEVICE) return {};
    check(status, "list_cameras()");
    return serials;
}

}  // namespace tevrapy
