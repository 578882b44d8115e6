// tevracamsrc: GstPushSrc over FrameCapture.
//
// - Caps come from the camera's settings: once the properties and `features`
//   are applied, its Width, Height and PixelFormat decide them (GRAY8,
//   GRAY16_LE or BGR), before any frame, so the camera's current pixel format
//   is what streams unless `pixel-format` asks for another. A camera whose
//   features do not tell (a format outside the library's table) gets caps from
//   its first frame's cv::Mat type and size. A format without a GStreamer raw
//   format, or caps that downstream refuses, is a negotiation error that names
//   the camera's format.
// - Each buffer wraps a pool image without a copy; the image goes back to the
//   pool when the buffer's last reference drops (FrameCapture::recycle).
// - OFFSET is the camera's frame id (OFFSET_END the id + 1). PTS (and DTS)
//   come from the host or the device clock by timestamp-mode: host, the
//   running time at which the grab returned (DTS none); device, the camera's
//   timestamp as running time, anchored at the host time of the first frame
//   (and again after each discontinuity), so frames keep the camera's own
//   spacing. Every buffer carries the device time as a GstReferenceTimestampMeta
//   (timestamp/x-tevracam-device) where the camera gives one.
// - DISCONT marks the first buffer and every buffer after a gap: frame ids
//   that do not follow on, a frame dropped or incomplete. A gap in the ids is
//   told in an element message "tevracamsrc-frames-lost" with the count. The
//   latency is one frame period free-running, unbounded triggered.
// - Waits are 10 ms slices that look at unlock(), and stop() does not wait
//   for the camera, so the pipeline stops at once whatever the camera does.

#include "TevraCamSrc.h"

#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <tevrahost/StatusText.h>
#include <tevrahost/TriggerNames.h>

#include "FeatureList.h"
#include "FrameCapture.h"
#include "VideoFormats.h"

GST_DEBUG_CATEGORY_STATIC(tevra_cam_src_debug);
#define GST_CAT_DEFAULT tevra_cam_src_debug

namespace {

using tevragst::CaptureCounters;
using tevragst::CapturedFrame;
using tevragst::FrameCapture;
using tevragst::Trigger;

constexpr std::chrono::milliseconds kSlice{10};
constexpr std::chrono::seconds kWarningInterval{1};
// How long a latency query waits for two frames to measure the period.
constexpr std::chrono::milliseconds kPeriodWait{2000};

std::uint64_t monotonicNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

enum Property : guint {
    PROP_0,
    PROP_SERIAL,
    PROP_PIXEL_FORMAT,
    PROP_EXPOSURE,
    PROP_GAIN,
    PROP_TRIGGER,
    PROP_TRIGGER_SOURCE,  // the same setting by the name other hosts give it
    PROP_TIMEOUT,
    PROP_RECONNECT,
    PROP_FEATURES,
    PROP_FRAMES,
    PROP_DROPPED,
    PROP_INCOMPLETE,
    PROP_TIMEOUTS,
    PROP_RECONNECTS,
    PROP_TIMESTAMP_MODE,
};

// The read-only counters, each with the field of the capture's counters it reads.
struct CounterProperty {
    guint id;
    const char* name;
    const char* nick;
    const char* blurb;
    std::uint64_t CaptureCounters::*field;
};

constexpr CounterProperty kCounterProperties[] = {
    {PROP_FRAMES, "frames", "Frames", "Frames received from the camera", &CaptureCounters::frames},
    {PROP_DROPPED, "dropped", "Dropped", "Frames received but dropped because downstream was not taking them",
     &CaptureCounters::dropped},
    {PROP_INCOMPLETE, "incomplete", "Incomplete", "Frames that arrived incomplete or could not be converted",
     &CaptureCounters::incomplete},
    {PROP_TIMEOUTS, "timeouts", "Time-outs", "Fetches that ended without a frame within the library's 1 s time-out",
     &CaptureCounters::timeouts},
    {PROP_RECONNECTS, "reconnects", "Reconnects", "Times a lost camera came back and streaming resumed (reconnect on)",
     &CaptureCounters::reconnects},
};

enum class TimestampMode : int { Host = 0, Device };

GType timestampModeType() {
    static GType type = 0;
    static const GEnumValue values[] = {
        {static_cast<gint>(TimestampMode::Host), "PTS: the running time at which the host received the frame", "host"},
        {static_cast<gint>(TimestampMode::Device),
         "PTS and DTS: the camera's timestamp, as running time from the first frame's arrival", "device"},
        {0, nullptr, nullptr},
    };
    if (g_once_init_enter(&type)) {
        g_once_init_leave(&type, g_enum_register_static("GstTevraCamSrcTimestampMode", values));
    }
    return type;
}

// The caps naming the device clock in reference-timestamp metas.
constexpr const char* kDeviceTimestampCaps = "timestamp/x-tevracam-device";

enum Signal : guint { SIGNAL_SOFTWARE_TRIGGER, SIGNAL_COUNT };
guint signals[SIGNAL_COUNT];

GType triggerType() {
    static GType type = 0;
    // The sources' nicks are the names every host gives them (tevrahost/TriggerNames.h).
    using tevra::triggerSourceName;
    static const GEnumValue values[] = {
        {static_cast<gint>(Trigger::Off), "Free-running: frames at the camera's rate", "off"},
        {static_cast<gint>(Trigger::Software), "A frame per software-trigger signal",
         triggerSourceName(TevraCamera::TRIGGER_SOURCE_SOFTWARE)},
        {static_cast<gint>(Trigger::Line0), "A frame per pulse on input line 0",
         triggerSourceName(TevraCamera::TRIGGER_SOURCE_LINE0)},
        {static_cast<gint>(Trigger::Line2), "A frame per pulse on input line 2",
         triggerSourceName(TevraCamera::TRIGGER_SOURCE_LINE2)},
        {static_cast<gint>(Trigger::Line3), "A frame per pulse on input line 3",
         triggerSourceName(TevraCamera::TRIGGER_SOURCE_LINE3)},
        {static_cast<gint>(Trigger::Source13), "A frame per pulse from trigger source 13",
         triggerSourceName(TevraCamera::TRIGGER_SOURCE_13)},
        {0, nullptr, nullptr},
    };
    if (g_once_init_enter(&type)) g_once_init_leave(&type, g_enum_register_static("GstTevraCamSrcTrigger", values));
    return type;
}

// What the properties hold, read by start().
struct Settings {
    std::string serial;
    std::string pixelFormat;  // "" : as the camera is
    double exposureUs = -1;   // below 0: as the camera is
    double gain = -1;
    Trigger trigger = Trigger::Off;
    guint timeoutMs = 0;  // 0: time-outs are never fatal
    bool reconnect = false;
    TimestampMode timestampMode = TimestampMode::Host;
    std::string features;  // as set, and parsed
    std::vector<tevragst::FeatureSetting> featureList;
    // Why the last value set for exposure, gain or features was refused;
    // start fails with it until a value that can be used is set.
    std::string refusedExposure;
    std::string refusedGain;
    std::string refusedFeatures;
};

struct State {
    std::mutex lock;  // settings, capture, counters: properties are read from any thread
    Settings settings;
    std::shared_ptr<FrameCapture> capture;
    CaptureCounters lastCounters;

    bool flushing = false;
    std::mutex flushLock;
    // The caps of the frames streaming, null before the first; a caps query
    // may come from any thread.
    GstCaps* caps = nullptr;
    std::mutex capsLock;

    // Streaming thread (and start/stop) only.
    GstVideoInfo info{};
    bool negotiated = false;
    int matType = -1;
    int width = 0;
    int height = 0;
    bool videoMeta = false;
    // What pixel-format asked for, UNKNOWN when the camera's own format streams.
    GstVideoFormat requested = GST_VIDEO_FORMAT_UNKNOWN;
    std::string requestedName;
    bool firstBuffer = true;
    std::uint64_t lastFrameId = 0;  // of the last buffer pushed
    // timestamp-mode device: the device time and running time of the anchor frame.
    bool anchored = false;
    std::uint64_t anchorDeviceNs = 0;
    GstClockTime anchorRunningTime = 0;
    GstCaps* deviceTimestampCaps = nullptr;
    std::chrono::steady_clock::time_point lastFrame;
    std::atomic<std::uint64_t> reportedPeriod{0};  // the frame period the last latency answer gave
    std::uint64_t warnedIncomplete = 0;
    std::chrono::steady_clock::time_point lastWarning;
};

}  // namespace

struct _GstTevraCamSrc {
    GstPushSrc parent;
    State* state;
};

G_DEFINE_TYPE(GstTevraCamSrc, gst_tevra_cam_src, GST_TYPE_PUSH_SRC)

namespace {

State& stateOf(gpointer object) { return *GST_TEVRA_CAM_SRC(object)->state; }

std::shared_ptr<FrameCapture> currentCapture(State& state) {
    std::lock_guard<std::mutex> lock(state.lock);
    return state.capture;
}

bool isFlushing(State& state) {
    std::lock_guard<std::mutex> lock(state.flushLock);
    return state.flushing;
}

GstCaps* capsOf(const GstVideoInfo& info) {
    GstCaps* caps = gst_video_info_to_caps(&info);
    gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, 0, 1, nullptr);
    return caps;
}

// A reference to the caps streaming, or null.
GstCaps* streamingCaps(State& state) {
    std::lock_guard<std::mutex> lock(state.capsLock);
    return state.caps != nullptr ? gst_caps_ref(state.caps) : nullptr;
}

void setStreamingCaps(State& state, GstCaps* caps) {
    std::lock_guard<std::mutex> lock(state.capsLock);
    gst_caps_replace(&state.caps, caps);
}

// The image of one buffer, with the capture that takes it back.
struct HeldImage {
    std::shared_ptr<FrameCapture> owner;
    cv::Mat image;
};

void releaseHeldImage(gpointer data) {
    auto* held = static_cast<HeldImage*>(data);
    held->owner->recycle(std::move(held->image));
    delete held;
}

CaptureCounters countersOf(State& state) {
    std::lock_guard<std::mutex> lock(state.lock);
    return state.capture ? state.capture->counters() : state.lastCounters;
}

// A camera setting's value: -1 for the camera's own, else 0 or more. Any
// other value (-0.5, NaN) is refused rather than read as "leave it".
bool usableSetting(double value) { return value == -1 || value >= 0; }

// Stores `value` in `setting`, or the reason it is refused in `refused`.
void storeSetting(const char* name, double value, double& setting, std::string& refused) {
    if (usableSetting(value)) {
        setting = value;
        refused.clear();
        return;
    }
    refused = std::string(name) + " " + std::to_string(value) +
              " is out of range: -1 leaves the camera's setting, other values are 0 or more";
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* paramSpec) {
    State& state = stateOf(object);
    std::string warning;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        Settings& s = state.settings;
        if (state.capture && (paramSpec->flags & GST_PARAM_MUTABLE_READY) != 0) {
            // The camera was set up at start; a change now would not reach it.
            warning = std::string("Property '") + paramSpec->name +
                      "' cannot change while the camera streams; set it in the NULL or READY state";
        } else {
            switch (id) {
                case PROP_SERIAL: s.serial = g_value_get_string(value) ? g_value_get_string(value) : ""; break;
                case PROP_PIXEL_FORMAT:
                    s.pixelFormat = g_value_get_string(value) ? g_value_get_string(value) : "";
                    break;
                case PROP_EXPOSURE:
                    storeSetting("exposure", g_value_get_double(value), s.exposureUs, s.refusedExposure);
                    warning = s.refusedExposure;
                    break;
                case PROP_GAIN:
                    storeSetting("gain", g_value_get_double(value), s.gain, s.refusedGain);
                    warning = s.refusedGain;
                    break;
                case PROP_TRIGGER:
                case PROP_TRIGGER_SOURCE: s.trigger = static_cast<Trigger>(g_value_get_enum(value)); break;
                case PROP_TIMEOUT: s.timeoutMs = g_value_get_uint(value); break;
                case PROP_RECONNECT: s.reconnect = g_value_get_boolean(value); break;
                case PROP_FEATURES: {
                    const std::string text = g_value_get_string(value) ? g_value_get_string(value) : "";
                    std::vector<tevragst::FeatureSetting> parsed;
                    if (tevragst::parseFeatureList(text, parsed, s.refusedFeatures)) {
                        s.features = text;
                        s.featureList = std::move(parsed);
                        s.refusedFeatures.clear();
                    }
                    warning = s.refusedFeatures;
                    break;
                }
                case PROP_TIMESTAMP_MODE: s.timestampMode = static_cast<TimestampMode>(g_value_get_enum(value)); break;
                default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec); break;
            }
        }
    }
    // Posted without the lock: a bus handler may read properties.
    if (!warning.empty()) {
        GST_ELEMENT_WARNING(object, RESOURCE, SETTINGS, ("%s", warning.c_str()), ("the value was not taken"));
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* paramSpec) {
    State& state = stateOf(object);
    for (const CounterProperty& counter : kCounterProperties) {
        if (id == counter.id) {
            g_value_set_uint64(value, countersOf(state).*counter.field);
            return;
        }
    }
    std::lock_guard<std::mutex> lock(state.lock);
    const Settings& s = state.settings;
    switch (id) {
        case PROP_SERIAL: g_value_set_string(value, s.serial.c_str()); break;
        case PROP_PIXEL_FORMAT: g_value_set_string(value, s.pixelFormat.c_str()); break;
        case PROP_EXPOSURE: g_value_set_double(value, s.exposureUs); break;
        case PROP_GAIN: g_value_set_double(value, s.gain); break;
        case PROP_TRIGGER:
        case PROP_TRIGGER_SOURCE: g_value_set_enum(value, static_cast<gint>(s.trigger)); break;
        case PROP_TIMEOUT: g_value_set_uint(value, s.timeoutMs); break;
        case PROP_RECONNECT: g_value_set_boolean(value, s.reconnect); break;
        case PROP_FEATURES: g_value_set_string(value, s.features.c_str()); break;
        case PROP_TIMESTAMP_MODE: g_value_set_enum(value, static_cast<gint>(s.timestampMode)); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec); break;
    }
}

// The caps of the camera's settings, read by the capture at start, stand
// until a frame says otherwise: negotiation needs no frame (a triggered
// camera may send none for a long time). False after an element error when
// the camera kept a format other than pixel-format asked for.
bool presetCaps(GstBaseSrc* base, const FrameCapture& capture) {
    State& state = stateOf(base);
    state.negotiated = false;
    state.matType = -1;
    setStreamingCaps(state, nullptr);
    const tevragst::CameraFormat& camera = capture.format();
    const std::optional<tevragst::PixelFormatName> held = tevragst::findPixelFormatEntry(camera.pixelFormat);
    const GstVideoFormat format = held ? held->arrivesAs : GST_VIDEO_FORMAT_UNKNOWN;
    if (state.requested != GST_VIDEO_FORMAT_UNKNOWN && held && format != state.requested) {
        std::string offered;
        for (const std::string& entry : camera.pixelFormats) offered += (offered.empty() ? "" : ", ") + entry;
        GST_ELEMENT_ERROR(base, CORE, NEGOTIATION,
                          ("Camera '%s' did not take pixel-format %s: it holds PixelFormat %s (%s)",
                           capture.serial().c_str(), state.requestedName.c_str(), camera.pixelFormat.c_str(),
                           format == GST_VIDEO_FORMAT_UNKNOWN ? "no raw format" : gst_video_format_to_string(format)),
                          ("the camera offers %s", offered.empty() ? "no list of formats" : offered.c_str()));
        return false;
    }
    const bool sized = camera.width > 0 && camera.height > 0 && camera.width <= G_MAXINT && camera.height <= G_MAXINT;
    if (format == GST_VIDEO_FORMAT_UNKNOWN || !sized) return true;  // the first frame tells
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, static_cast<guint>(camera.width), static_cast<guint>(camera.height));
    state.info = info;
    state.matType = tevragst::matTypeOf(format);
    state.width = static_cast<int>(camera.width);
    state.height = static_cast<int>(camera.height);
    GstCaps* caps = capsOf(info);
    setStreamingCaps(state, caps);
    gst_caps_unref(caps);
    return true;
}

gboolean start(GstBaseSrc* base) {
    State& state = stateOf(base);
    Settings s;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        s = state.settings;
    }
    for (const std::string* refused : {&s.refusedExposure, &s.refusedGain, &s.refusedFeatures}) {
        if (refused->empty()) continue;
        GST_ELEMENT_ERROR(base, RESOURCE, SETTINGS, ("%s", refused->c_str()),
                          ("set a usable value%s", refused == &s.refusedFeatures ? "" : " or -1"));
        return FALSE;
    }
    tevragst::CaptureSettings capture;
    capture.serial = s.serial;
    state.requested = GST_VIDEO_FORMAT_UNKNOWN;
    if (!s.pixelFormat.empty()) {
        const std::optional<tevragst::PixelFormatName> row = tevragst::findPixelFormat(s.pixelFormat);
        if (!row) {
            GST_ELEMENT_ERROR(base, RESOURCE, SETTINGS, ("Unknown pixel format '%s'", s.pixelFormat.c_str()),
                              ("pixel-format takes %s", tevragst::pixelFormatNames().c_str()));
            return FALSE;
        }
        if (row->arrivesAs == GST_VIDEO_FORMAT_UNKNOWN) {
            GST_ELEMENT_ERROR(
                base, CORE, NEGOTIATION,
                ("Pixel format %s arrives as 16-bit BGR, which has no GStreamer raw video format", row->name.c_str()),
                ("choose another pixel format: %s", tevragst::pixelFormatNames().c_str()));
            return FALSE;
        }
        capture.pixelFormat = row->selector;
        state.requested = row->arrivesAs;
        state.requestedName = row->name;
    }
    if (s.exposureUs >= 0) capture.exposureUs = static_cast<float>(s.exposureUs);
    if (s.gain >= 0) capture.gain = static_cast<float>(s.gain);
    capture.trigger = s.trigger;
    capture.reconnect = s.reconnect;
    capture.features = s.featureList;

    tevragst::StartFailure failure;
    auto started = FrameCapture::start(capture, monotonicNs, failure);
    if (!started && failure.refusedSetting) {
        GST_ELEMENT_ERROR(base, RESOURCE, SETTINGS, ("%s", failure.text.c_str()),
                          ("features '%s'; the camera keeps its own value", s.features.c_str()));
        return FALSE;
    }
    if (!started) {
        GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, ("Cannot start the camera"), ("%s", failure.text.c_str()));
        return FALSE;
    }
    if (!presetCaps(base, *started)) {
        started->stop();
        return FALSE;
    }
    GST_INFO_OBJECT(base, "grabbing from camera '%s'", started->serial().c_str());
    {
        std::lock_guard<std::mutex> lock(state.lock);
        state.capture = std::move(started);
        state.lastCounters = {};
    }
    state.firstBuffer = true;
    state.lastFrameId = 0;
    state.anchored = false;
    state.lastFrame = std::chrono::steady_clock::now();
    state.reportedPeriod = 0;
    state.warnedIncomplete = 0;
    return TRUE;
}

gboolean stop(GstBaseSrc* base) {
    State& state = stateOf(base);
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.capture) {
        state.capture->stop();
        state.lastCounters = state.capture->counters();
        state.capture.reset();
    }
    state.negotiated = false;
    setStreamingCaps(state, nullptr);
    return TRUE;
}

gboolean unlock(GstBaseSrc* base) {
    State& state = stateOf(base);
    std::lock_guard<std::mutex> lock(state.flushLock);
    state.flushing = true;
    return TRUE;
}

gboolean unlockStop(GstBaseSrc* base) {
    State& state = stateOf(base);
    std::lock_guard<std::mutex> lock(state.flushLock);
    state.flushing = false;
    return TRUE;
}

GstCaps* getCaps(GstBaseSrc* base, GstCaps* filter) {
    State& state = stateOf(base);
    GstCaps* caps = streamingCaps(state);
    if (caps == nullptr) {
        caps = tevragst::sourceTemplateCaps();
        std::string name;
        {
            std::lock_guard<std::mutex> lock(state.lock);
            name = state.settings.pixelFormat;
        }
        const std::optional<tevragst::PixelFormatName> row = tevragst::findPixelFormat(name);
        if (row && row->arrivesAs != GST_VIDEO_FORMAT_UNKNOWN) {
            caps = gst_caps_make_writable(caps);
            gst_caps_set_simple(caps, "format", G_TYPE_STRING, gst_video_format_to_string(row->arrivesAs), nullptr);
        }
    }
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

// `caps` as text, and what downstream accepts now, for a refusal's message.
struct CapsTexts {
    std::string ours;
    std::string theirs;
};

CapsTexts capsTexts(GstBaseSrc* base, GstCaps* caps) {
    CapsTexts texts{"nothing", "nothing"};
    gchar* ours = gst_caps_to_string(caps);
    texts.ours = ours;
    g_free(ours);
    if (GstCaps* peer = gst_pad_peer_query_caps(GST_BASE_SRC_PAD(base), nullptr)) {
        gchar* theirs = gst_caps_to_string(peer);
        texts.theirs = theirs;
        g_free(theirs);
        gst_caps_unref(peer);
    }
    return texts;
}

// The caps of the camera's settings (presetCaps) are agreed before the first
// frame; without them, caps are set from the first frame (ensureCaps).
// Afterwards (downstream asks to reconfigure, its caps changed) the camera's
// frames stay as they are: caps downstream still accepts are set again,
// others end the stream with an error naming both.
gboolean negotiate(GstBaseSrc* base) {
    State& state = stateOf(base);
    GstCaps* caps = streamingCaps(state);
    if (caps == nullptr) return TRUE;
    if (!gst_pad_peer_query_accept_caps(GST_BASE_SRC_PAD(base), caps)) {
        const CapsTexts texts = capsTexts(base, caps);
        if (!state.negotiated) {
            // The caps of the camera's settings, before its first frame.
            const std::shared_ptr<FrameCapture> capture = currentCapture(state);
            GST_ELEMENT_ERROR(
                base, CORE, NEGOTIATION,
                ("Camera '%s' is set for %s %dx%d frames, which downstream does not accept",
                 capture ? capture->serial().c_str() : "?",
                 gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&state.info)), state.width, state.height),
                ("offered %s; downstream accepts %s", texts.ours.c_str(), texts.theirs.c_str()));
        } else {
            GST_ELEMENT_ERROR(
                base, CORE, NEGOTIATION,
                ("Downstream no longer accepts the camera's frames, which cannot change while it streams"),
                ("streaming %s; downstream now accepts %s", texts.ours.c_str(), texts.theirs.c_str()));
        }
        gst_caps_unref(caps);
        return FALSE;
    }
    const gboolean set = gst_base_src_set_caps(base, caps);
    gst_caps_unref(caps);
    if (set) state.negotiated = true;
    return set;
}

gboolean decideAllocation(GstBaseSrc* base, GstQuery* query) {
    stateOf(base).videoMeta = gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_BASE_SRC_CLASS(gst_tevra_cam_src_parent_class)->decide_allocation(base, query);
}

// Sets caps for a frame of this type and size, when they differ from the
// current ones. GST_FLOW_OK, or NOT_NEGOTIATED after an element error.
GstFlowReturn ensureCaps(GstBaseSrc* base, const cv::Mat& image, const std::string& serial) {
    State& state = stateOf(base);
    if (state.negotiated && state.matType == image.type() && state.width == image.cols && state.height == image.rows) {
        return GST_FLOW_OK;
    }
    const GstVideoFormat format = tevragst::videoFormatOf(image.type());
    if (format == GST_VIDEO_FORMAT_UNKNOWN) {
        GST_ELEMENT_ERROR(base, CORE, NEGOTIATION,
                          ("Camera '%s' delivers %s frames, which have no GStreamer raw video format", serial.c_str(),
                           tevragst::matTypeName(image.type()).c_str()),
                          ("choose another pixel format with pixel-format (%s)", tevragst::pixelFormatNames().c_str()));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // setPixelFormat only logs a format the camera lacks or refuses; the
    // frames say whether it took.
    if (state.requested != GST_VIDEO_FORMAT_UNKNOWN && format != state.requested) {
        GST_ELEMENT_ERROR(
            base, CORE, NEGOTIATION,
            ("Camera '%s' did not take pixel-format %s: it delivers %s frames (%s)", serial.c_str(),
             state.requestedName.c_str(), tevragst::matTypeName(image.type()).c_str(),
             gst_video_format_to_string(format)),
            ("%s would arrive as %s", state.requestedName.c_str(), gst_video_format_to_string(state.requested)));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, static_cast<guint>(image.cols), static_cast<guint>(image.rows));
    state.info = info;
    GstCaps* caps = capsOf(info);
    if (!gst_pad_peer_query_accept_caps(GST_BASE_SRC_PAD(base), caps)) {
        const CapsTexts texts = capsTexts(base, caps);
        GST_ELEMENT_ERROR(
            base, CORE, NEGOTIATION,
            ("Camera '%s' delivers %s frames (%s %dx%d), which downstream does not accept", serial.c_str(),
             tevragst::matTypeName(image.type()).c_str(), gst_video_format_to_string(format), image.cols, image.rows),
            ("offered %s; downstream accepts %s", texts.ours.c_str(), texts.theirs.c_str()));
        gst_caps_unref(caps);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    const gboolean set = gst_base_src_set_caps(base, caps);
    if (set) setStreamingCaps(state, caps);
    gst_caps_unref(caps);
    if (!set) {
        GST_ELEMENT_ERROR(base, CORE, NEGOTIATION, ("Cannot set caps for camera '%s'", serial.c_str()), (nullptr));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    state.negotiated = true;
    state.matType = image.type();
    state.width = image.cols;
    state.height = image.rows;
    return GST_FLOW_OK;
}

// The buffer of a frame: its image wrapped without a copy, unless downstream
// needs other row strides than the image has and takes no video meta.
GstBuffer* bufferOf(State& state, std::shared_ptr<FrameCapture> capture, cv::Mat&& image) {
    const gsize bytes = image.total() * image.elemSize();
    const gint step = static_cast<gint>(image.step[0]);
    if (step != GST_VIDEO_INFO_PLANE_STRIDE(&state.info, 0) && !state.videoMeta) {
        GstBuffer* copy = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&state.info), nullptr);
        GstMapInfo map;
        gst_buffer_map(copy, &map, GST_MAP_WRITE);
        const gsize rowBytes = static_cast<gsize>(image.cols) * image.elemSize();
        const auto stride = static_cast<gsize>(GST_VIDEO_INFO_PLANE_STRIDE(&state.info, 0));
        for (int row = 0; row < image.rows; ++row) std::memcpy(map.data + stride * row, image.ptr(row), rowBytes);
        gst_buffer_unmap(copy, &map);
        capture->recycle(std::move(image));
        return copy;
    }
    guint8* data = image.data;
    auto* held = new HeldImage{std::move(capture), std::move(image)};
    GstBuffer* buffer =
        gst_buffer_new_wrapped_full(static_cast<GstMemoryFlags>(0), data, bytes, 0, bytes, held, releaseHeldImage);
    if (step != GST_VIDEO_INFO_PLANE_STRIDE(&state.info, 0)) {
        gsize offset[GST_VIDEO_MAX_PLANES] = {0};
        gint strides[GST_VIDEO_MAX_PLANES] = {step};
        gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_INFO_FORMAT(&state.info),
                                       GST_VIDEO_INFO_WIDTH(&state.info), GST_VIDEO_INFO_HEIGHT(&state.info), 1, offset,
                                       strides);
    }
    return buffer;
}

// The running time of a frame that arrived at `arrival` (monotonic), by the
// element's clock; false before the pipeline's base time (a frame of a
// paused pipeline) or without a clock.
bool runningTimeOf(GstElement* element, std::uint64_t arrival, GstClockTime& out) {
    GstClock* clock = gst_element_get_clock(element);
    if (clock == nullptr) return false;
    const GstClockTime now = gst_clock_get_time(clock);
    const std::uint64_t sinceArrival = monotonicNs() - std::min(arrival, monotonicNs());
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    if (now < base + sinceArrival) return false;
    out = now - sinceArrival - base;
    return true;
}

// Incomplete frames are said on the bus: a warning at the first, then at
// most one a second with the count, whether or not whole frames come too.
void reportIncomplete(GstPushSrc* push, const FrameCapture& capture, std::chrono::steady_clock::time_point now) {
    State& state = stateOf(push);
    const CaptureCounters counted = capture.counters();
    if (counted.incomplete > state.warnedIncomplete &&
        (state.warnedIncomplete == 0 || now - state.lastWarning >= kWarningInterval)) {
        GST_ELEMENT_WARNING(push, RESOURCE, READ,
                            ("Camera '%s': %" G_GUINT64_FORMAT " incomplete frames dropped so far",
                             capture.serial().c_str(), static_cast<guint64>(counted.incomplete)),
                            ("%" G_GUINT64_FORMAT " frames delivered; the buffers after each gap are DISCONT",
                             static_cast<guint64>(counted.frames)));
        state.warnedIncomplete = counted.incomplete;
        state.lastWarning = now;
    }
}

// A lost camera and its return, as the reconnecting camera tells them: the
// loss and a refused reopening as warnings, the return as information.
void reportReconnects(GstPushSrc* push, FrameCapture& capture) {
    for (const auto& told : capture.takeEvents()) {
        if (told.event == tevra::ReconnectEvent::Back) {
            GST_ELEMENT_INFO(push, RESOURCE, READ, ("%s", told.line.c_str()), (nullptr));
        } else {
            GST_ELEMENT_WARNING(push, RESOURCE, READ, ("%s", told.line.c_str()), (nullptr));
        }
    }
}

// A frame period that has moved away from the one the latency answer gave
// asks the pipeline to query the latency again.
void reportPeriod(GstPushSrc* push, const FrameCapture& capture) {
    State& state = stateOf(push);
    const std::uint64_t period = capture.framePeriod();
    const std::uint64_t reported = state.reportedPeriod.load();
    if (reported != 0 && period != 0 && (period > reported + reported / 5 || period + reported / 5 < reported)) {
        state.reportedPeriod.store(0);  // until the pipeline asks again
        gst_element_post_message(GST_ELEMENT(push), gst_message_new_latency(GST_OBJECT(push)));
    }
}

// Frames the camera sent between the last buffer and this one that never
// became buffers (lost on the way, incomplete, dropped here), by their ids;
// 0 for the first buffer and where the camera counted afresh (a reconnect).
std::uint64_t idsMissing(const State& state, const tevra::FrameInfo& info) {
    if (state.firstBuffer || info.frameId <= state.lastFrameId) return 0;
    return info.frameId - state.lastFrameId - 1;
}

void reportLost(GstPushSrc* push, const State& state, const tevra::FrameInfo& info, std::uint64_t missing) {
    GstStructure* lost = gst_structure_new(
        "tevracamsrc-frames-lost", "lost", G_TYPE_UINT64, static_cast<guint64>(missing), "frame-id", G_TYPE_UINT64,
        static_cast<guint64>(info.frameId), "previous-frame-id", G_TYPE_UINT64, static_cast<guint64>(state.lastFrameId),
        "lost-by-camera-link", G_TYPE_UINT64, static_cast<guint64>(info.lostSincePrevious), nullptr);
    gst_element_post_message(GST_ELEMENT(push), gst_message_new_element(GST_OBJECT(push), lost));
}

// PTS by timestamp-mode; `hostPts` is the running time of the frame's arrival.
// The device clock is anchored at the first frame and after each gap, so a
// camera that restarts its clock (a reconnect) never moves PTS backwards.
GstClockTime ptsOf(State& state, TimestampMode mode, const tevra::FrameInfo& info, GstClockTime hostPts, bool discont) {
    if (mode != TimestampMode::Device || !info.hasDeviceTimestamp) return hostPts;
    if (!state.anchored || discont || info.deviceTimestampNs < state.anchorDeviceNs) {
        state.anchored = true;
        state.anchorDeviceNs = info.deviceTimestampNs;
        state.anchorRunningTime = hostPts;
    }
    return state.anchorRunningTime + (info.deviceTimestampNs - state.anchorDeviceNs);
}

void stampBuffer(GstPushSrc* push, GstBuffer* buffer, const CapturedFrame& frame, GstClockTime hostPts) {
    State& state = stateOf(push);
    TimestampMode mode = TimestampMode::Host;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        mode = state.settings.timestampMode;
    }
    const tevra::FrameInfo& info = frame.info;
    const std::uint64_t missing = idsMissing(state, info);
    const bool restarted = !state.firstBuffer && info.frameId <= state.lastFrameId;
    const bool discont = state.firstBuffer || frame.afterGap || missing != 0 || restarted;
    if (missing != 0) reportLost(push, state, info, missing);
    const GstClockTime pts = ptsOf(state, mode, info, hostPts, discont);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DTS(buffer) = mode == TimestampMode::Device && info.hasDeviceTimestamp ? pts : GST_CLOCK_TIME_NONE;
    GST_BUFFER_OFFSET(buffer) = info.frameId;
    GST_BUFFER_OFFSET_END(buffer) = info.frameId + 1;
    if (discont) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    if (info.hasDeviceTimestamp) {
        if (state.deviceTimestampCaps == nullptr)
            state.deviceTimestampCaps = gst_caps_from_string(kDeviceTimestampCaps);
        gst_buffer_add_reference_timestamp_meta(buffer, state.deviceTimestampCaps, info.deviceTimestampNs,
                                                GST_CLOCK_TIME_NONE);
    }
    state.firstBuffer = false;
    state.lastFrameId = info.frameId;
}

GstFlowReturn create(GstPushSrc* push, GstBuffer** out) {
    auto* base = GST_BASE_SRC(push);
    State& state = stateOf(push);
    std::shared_ptr<FrameCapture> capture = currentCapture(state);
    if (!capture) return GST_FLOW_FLUSHING;
    guint timeoutMs = 0;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        timeoutMs = state.settings.timeoutMs;
    }
    for (;;) {
        if (isFlushing(state)) return GST_FLOW_FLUSHING;
        CapturedFrame frame;
        const FrameCapture::Next next = capture->next(frame, kSlice);
        if (next == FrameCapture::Next::Lost) {
            const std::string status = tevra::statusBrief(capture->lostStatus());
            GST_ELEMENT_ERROR(push, RESOURCE, READ,
                              ("Camera '%s' lost (%s)", capture->serial().c_str(), status.c_str()),
                              ("the camera stopped answering: %s", status.c_str()));
            return GST_FLOW_ERROR;
        }
        const auto now = std::chrono::steady_clock::now();
        reportIncomplete(push, *capture, now);
        reportReconnects(push, *capture);
        if (next == FrameCapture::Next::Nothing) {
            if (timeoutMs > 0 && now - state.lastFrame > std::chrono::milliseconds(timeoutMs)) {
                GST_ELEMENT_ERROR(push, RESOURCE, READ,
                                  ("No frame from camera '%s' within %u ms", capture->serial().c_str(), timeoutMs),
                                  ("timeout is %u ms (0 waits for ever)", timeoutMs));
                return GST_FLOW_ERROR;
            }
            continue;
        }
        GstClockTime pts = GST_CLOCK_TIME_NONE;
        if (!runningTimeOf(GST_ELEMENT(push), frame.arrival, pts)) {
            capture->recycle(std::move(frame.image));
            continue;
        }
        state.lastFrame = now;
        reportPeriod(push, *capture);
        const GstFlowReturn negotiated = ensureCaps(base, frame.image, capture->serial());
        if (negotiated != GST_FLOW_OK) {
            capture->recycle(std::move(frame.image));
            return negotiated;
        }
        GstBuffer* buffer = bufferOf(state, capture, std::move(frame.image));
        stampBuffer(push, buffer, frame, pts);
        *out = buffer;
        return GST_FLOW_OK;
    }
}

gboolean query(GstBaseSrc* base, GstQuery* query) {
    if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY) {
        return GST_BASE_SRC_CLASS(gst_tevra_cam_src_parent_class)->query(base, query);
    }
    std::shared_ptr<FrameCapture> capture = currentCapture(stateOf(base));
    if (!capture) return FALSE;
    if (capture->triggered()) {
        // A frame comes when the trigger does: no bound on how late that is.
        gst_query_set_latency(query, TRUE, 0, GST_CLOCK_TIME_NONE);
        return TRUE;
    }
    // A frame is captured over one period before it arrives.
    const auto deadline = std::chrono::steady_clock::now() + kPeriodWait;
    std::uint64_t period = capture->framePeriod();
    while (period == 0 && std::chrono::steady_clock::now() < deadline && !isFlushing(stateOf(base))) {
        std::this_thread::sleep_for(kSlice);
        period = capture->framePeriod();
    }
    if (period == 0) return FALSE;
    stateOf(base).reportedPeriod = period;
    gst_query_set_latency(query, TRUE, period, 2 * period);
    GST_DEBUG_OBJECT(base, "latency %" GST_TIME_FORMAT, GST_TIME_ARGS(period));
    return TRUE;
}

gboolean softwareTrigger(GstTevraCamSrc* src) {
    std::shared_ptr<FrameCapture> capture = currentCapture(*src->state);
    bool software = false;
    {
        std::lock_guard<std::mutex> lock(src->state->lock);
        software = src->state->settings.trigger == Trigger::Software;
    }
    if (!capture || !software) {
        GST_WARNING_OBJECT(src, "software-trigger ignored: %s",
                           software ? "the camera is not started" : "trigger is not 'software'");
        return FALSE;
    }
    capture->requestTrigger();
    return TRUE;
}

void finalize(GObject* object) {
    auto* src = GST_TEVRA_CAM_SRC(object);
    if (src->state->capture) src->state->capture->stop();
    setStreamingCaps(*src->state, nullptr);
    if (src->state->deviceTimestampCaps != nullptr) gst_caps_unref(src->state->deviceTimestampCaps);
    delete src->state;
    src->state = nullptr;
    G_OBJECT_CLASS(gst_tevra_cam_src_parent_class)->finalize(object);
}

}  // namespace

namespace tevragst {
GstCaps* sourceTemplateCaps() { return gst_caps_from_string(templateCaps()); }
}  // namespace tevragst

static GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(TEVRA_SOURCE_CAPS));

static void gst_tevra_cam_src_init(GstTevraCamSrc* src) {
    src->state = new State();
    gst_base_src_set_live(GST_BASE_SRC(src), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
    gst_base_src_set_do_timestamp(GST_BASE_SRC(src), FALSE);
}

static void gst_tevra_cam_src_class_init(GstTevraCamSrcClass* klass) {
    GST_DEBUG_CATEGORY_INIT(tevra_cam_src_debug, "tevracamsrc", 0, "TevraCamera source");
    auto* objectClass = G_OBJECT_CLASS(klass);
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    auto* baseClass = GST_BASE_SRC_CLASS(klass);
    auto* pushClass = GST_PUSH_SRC_CLASS(klass);

    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;

    const auto settable =
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    g_object_class_install_property(
        objectClass, PROP_SERIAL,
        g_param_spec_string("serial", "Serial", "Serial number of the camera; empty for the first camera listed", "",
                            settable));
    static const std::string pixelFormatBlurb =
        "Pixel format to set on the camera: " + tevragst::pixelFormatNames() +
        ". Empty streams the camera's current format. Mono8 arrives as GRAY8, deeper mono as GRAY16_LE, 8-bit "
        "colour (RGB8, BGR8, 8-bit Bayer, YUV 4:2:2) as BGR; 16-bit colour cannot stream";
    g_object_class_install_property(
        objectClass, PROP_PIXEL_FORMAT,
        g_param_spec_string("pixel-format", "Pixel format", pixelFormatBlurb.c_str(), "", settable));
    g_object_class_install_property(
        objectClass, PROP_EXPOSURE,
        g_param_spec_double("exposure", "Exposure time",
                            "Exposure time in microseconds (auto exposure off); -1 leaves the camera's setting, "
                            "other values below 0 are refused",
                            -1, G_MAXDOUBLE, -1, settable));
    g_object_class_install_property(
        objectClass, PROP_GAIN,
        g_param_spec_double("gain", "Gain",
                            "Gain (auto gain off); -1 leaves the camera's setting, other values below 0 are refused",
                            -1, G_MAXDOUBLE, -1, settable));
    g_object_class_install_property(
        objectClass, PROP_TRIGGER,
        g_param_spec_enum("trigger", "Trigger",
                          "What starts a frame: off (free-running), software (the software-trigger signal) or an "
                          "input line",
                          triggerType(), static_cast<gint>(Trigger::Off), settable));
    g_object_class_install_property(objectClass, PROP_TRIGGER_SOURCE,
                                    g_param_spec_enum("trigger-source", "Trigger source",
                                                      "The trigger property by another name (trigger-source=line0)",
                                                      triggerType(), static_cast<gint>(Trigger::Off), settable));
    g_object_class_install_property(
        objectClass, PROP_TIMEOUT,
        g_param_spec_uint("timeout", "Time-out",
                          "Milliseconds without a frame after which the element fails with an error; 0 waits for "
                          "ever (time-outs are then only counted)",
                          0, G_MAXUINT, 0, settable));
    g_object_class_install_property(
        objectClass, PROP_RECONNECT,
        g_param_spec_boolean("reconnect", "Reconnect",
                             "Wait for a lost camera, open it again with the same settings and resume (a warning "
                             "on the bus when it is lost, information when it is back, the next buffer DISCONT); "
                             "off: a lost camera ends the stream with an error naming DEVICE_LOST",
                             FALSE, settable));
    g_object_class_install_property(
        objectClass, PROP_FEATURES,
        g_param_spec_string("features", "Features",
                            "Camera features by GenICam name, written in order at start after the other settings: "
                            "\"Width=640,BinningHorizontal=2\" (a comma or backslash inside a value as \\, or "
                            "\\\\). The caps follow what they set; a value the camera refuses fails the start "
                            "with the camera's sentence. Not written again to a camera opened after a loss",
                            "", settable));
    g_object_class_install_property(
        objectClass, PROP_TIMESTAMP_MODE,
        g_param_spec_enum("timestamp-mode", "Timestamp mode",
                          "What PTS follows: host, the time the host received the frame; device, the camera's "
                          "own clock (DTS the same), anchored at the first frame's arrival. Either way each "
                          "buffer carries the camera's time as a reference-timestamp meta "
                          "(timestamp/x-tevracam-device) and OFFSET is the camera's frame id",
                          timestampModeType(), static_cast<gint>(TimestampMode::Host), settable));
    for (const CounterProperty& counter : kCounterProperties) {
        g_object_class_install_property(
            objectClass, counter.id,
            g_param_spec_uint64(counter.name, counter.nick, counter.blurb, 0, G_MAXUINT64, 0,
                                static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    }

    signals[SIGNAL_SOFTWARE_TRIGGER] = g_signal_new_class_handler(
        "software-trigger", G_TYPE_FROM_CLASS(klass), static_cast<GSignalFlags>(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
        G_CALLBACK(softwareTrigger), nullptr, nullptr, nullptr, G_TYPE_BOOLEAN, 0);

    gst_element_class_set_static_metadata(elementClass, "TevraCamera source", "Source/Video/Hardware",
                                          "Frames of a GigE Vision or USB3 Vision camera through TevraCamera",
                                          "TevraCamera developers");
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);

    baseClass->start = start;
    baseClass->stop = stop;
    baseClass->unlock = unlock;
    baseClass->unlock_stop = unlockStop;
    baseClass->get_caps = getCaps;
    baseClass->negotiate = negotiate;
    baseClass->decide_allocation = decideAllocation;
    baseClass->query = query;
    pushClass->create = create;
    gst_type_mark_as_plugin_api(triggerType(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(timestampModeType(), static_cast<GstPluginAPIFlags>(0));
}
