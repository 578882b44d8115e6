// tevracamsrc side by side with aravissrc and with the library's own grab
// loop, in one run (make bench-gst):
//   - frames per second from Aravis's GigE Vision simulator as a process of
//     its own (arv-fake-gv-camera-0.8 on 127.0.0.1): the C++ grabImage loop,
//     tevracamsrc and aravissrc, each into an appsink, interleaved rounds;
//   - a large simulated camera in this process (no network, 2448x2048 at 100
//     frames/s): frames per second and processor time per frame of the grab
//     loop and of tevracamsrc. A copy of every frame on the way into the
//     GstBuffer would add its cost to each frame here, and the count of
//     distinct memories the buffers came in shows the images going round;
//   - the pipeline's latency as each element reports it, and the raw format
//     each picks without a caps filter;
//   - held buffers: frames held downstream while more stream, then compared
//     with the copies taken when they arrived;
//   - the time set_state(NULL) takes after the camera process was killed, and
//     what the element said about the loss.
// GigE Vision discovery broadcasts on every interface, so main first moves the
// process into a network namespace with only loopback (exit 77 where none can
// be made).

#include <arv.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "Processes.h"
#include "TestNetwork.h"
#include "TevraCamera.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kGigESerial = "GVGST";
constexpr double kGigEFps = 100.0;  // the simulator's rate, set once through Aravis
constexpr unsigned kGigEFrames = 200;
constexpr const char* kSimSerial = "SIMBIG";
constexpr const char* kSimCameras = "gige:SIMBIG:2448x2048:100:Mono8+RGB8";
constexpr unsigned kSimFrames = 150;
constexpr int kRounds = 5;
constexpr unsigned kWarmUp = 10;
constexpr GstClockTime kPullWait = 5 * GST_SECOND;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of the whole process (every thread), in milliseconds.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Frames per second and processor milliseconds per frame of one run.
struct Rate {
    double fps = 0;
    double cpuMsPerFrame = 0;
    std::size_t memories = 0;  // distinct buffer memories over the run (pipelines)
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The C++ grab loop over `frames` grabs; zeros on failure.
Rate grabLoop(const std::string& serial, int pixelFormat, unsigned frames) {
    Rate rate;
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera || camera->open(serial.c_str()) != TevraCamera::OK) return rate;
    camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
    camera->setPixelFormat(pixelFormat);
    if (camera->startGrabbing() == TevraCamera::OK) {
        cv::Mat image;
        for (unsigned i = 0; i < kWarmUp; ++i) camera->grabImage(image);
        unsigned got = 0;
        const auto start = Clock::now();
        const double cpuStart = processorMs();
        for (unsigned i = 0; i < frames; ++i) got += camera->grabImage(image) == TevraCamera::OK ? 1 : 0;
        rate.fps = got / secondsSince(start);
        rate.cpuMsPerFrame = got > 0 ? (processorMs() - cpuStart) / got : 0;
        camera->stopGrabbing();
    }
    camera->close();
    return rate;
}

struct Pipeline {
    explicit Pipeline(const std::string& source) {
        GError* error = nullptr;
        element = gst_parse_launch((source + " ! appsink name=sink sync=false max-buffers=4").c_str(), &error);
        if (error != nullptr) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), error->message);
            g_clear_error(&error);
        }
        if (element != nullptr) sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(element), "sink"));
    }
    ~Pipeline() {
        if (element == nullptr || abandoned) return;
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(element);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool play() {
        return element != nullptr && gst_element_set_state(element, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    GstSample* pull() { return gst_app_sink_try_pull_sample(sink, kPullWait); }

    // set_state(NULL) on a thread of its own, waited for at most `limit`
    // seconds; milliseconds it took, or -1 when it had not returned (the
    // pipeline is then left to that thread).
    double stop(double limit) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        GstElement* target = element;
        const auto start = Clock::now();
        std::thread([target, done] {
            gst_element_set_state(target, GST_STATE_NULL);
            done->store(true);
        }).detach();
        while (!done->load() && secondsSince(start) < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (!done->load()) {
            abandoned = true;
            return -1;
        }
        return secondsSince(start) * 1000;
    }

    GstElement* element = nullptr;
    GstAppSink* sink = nullptr;
    bool abandoned = false;
};

constexpr double kStopLimit = 60;  // seconds a stop is waited for

Rate pipelineRate(const std::string& source, unsigned frames) {
    Rate run;
    Pipeline pipeline(source);
    if (!pipeline.play()) return run;
    for (unsigned i = 0; i < kWarmUp; ++i) {
        if (GstSample* sample = pipeline.pull()) gst_sample_unref(sample);
    }
    std::set<const void*> memories;
    unsigned got = 0;
    const auto start = Clock::now();
    const double cpuStart = processorMs();
    for (unsigned i = 0; i < frames; ++i) {
        GstSample* sample = pipeline.pull();
        if (sample == nullptr) break;
        GstMapInfo map;
        if (gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ)) {
            memories.insert(map.data);
            gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
        }
        gst_sample_unref(sample);
        ++got;
    }
    run.fps = got / secondsSince(start);
    run.cpuMsPerFrame = got > 0 ? (processorMs() - cpuStart) / got : 0;
    run.memories = memories.size();
    return run;
}

// The raw format of the first sample, and the pipeline's latency.
struct Negotiated {
    std::string format = "-";
    int width = 0;
    int height = 0;
    GstClockTime latency = GST_CLOCK_TIME_NONE;
};

Negotiated negotiated(const std::string& source) {
    Negotiated result;
    Pipeline pipeline(source);
    if (!pipeline.play()) return result;
    // Some frames first: the element measures the period from their arrivals.
    for (int i = 0; i < 30; ++i) {
        if (GstSample* sample = pipeline.pull()) gst_sample_unref(sample);
    }
    if (GstSample* sample = pipeline.pull()) {
        const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        if (const char* format = gst_structure_get_string(caps, "format")) result.format = format;
        gst_structure_get_int(caps, "width", &result.width);
        gst_structure_get_int(caps, "height", &result.height);
        gst_sample_unref(sample);
    }
    // The source's own answer (the appsink does not sync, so the pipeline's
    // would be the sink's).
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline.element), "src");
    GstPad* pad = gst_element_get_static_pad(element, "src");
    GstQuery* query = gst_query_new_latency();
    if (gst_pad_query(pad, query)) gst_query_parse_latency(query, nullptr, &result.latency, nullptr);
    gst_query_unref(query);
    gst_object_unref(pad);
    gst_object_unref(element);
    return result;
}

// Holds `held` samples while `more` stream past, then counts the held ones
// whose bytes are no longer those they arrived with. -1 when it cannot run.
int changedHeldBuffers(const std::string& source, unsigned held, unsigned more) {
    Pipeline pipeline(source);
    if (!pipeline.play()) return -1;
    std::vector<GstSample*> samples;
    std::vector<std::vector<std::uint8_t>> copies;
    for (unsigned i = 0; i < held; ++i) {
        GstSample* sample = pipeline.pull();
        if (sample == nullptr) break;
        GstMapInfo map;
        gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ);
        copies.emplace_back(map.data, map.data + map.size);
        gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
        samples.push_back(sample);
    }
    for (unsigned i = 0; i < more; ++i) {
        if (GstSample* sample = pipeline.pull()) gst_sample_unref(sample);
    }
    int changed = samples.size() == held ? 0 : -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        GstMapInfo map;
        gst_buffer_map(gst_sample_get_buffer(samples[i]), &map, GST_MAP_READ);
        if (changed >= 0 && (map.size != copies[i].size() || std::memcmp(map.data, copies[i].data(), map.size) != 0)) {
            ++changed;
        }
        gst_buffer_unmap(gst_sample_get_buffer(samples[i]), &map);
        gst_sample_unref(samples[i]);
    }
    return changed;
}

// The C++ grab loop for 2 s while `probability` of the data packets are lost:
// frames it got (fps holds the count).
Rate lossGrabLoop(const std::string& probability);

struct KilledRun {
    double stopMs = -1;   // set_state(NULL) after the kill
    double errorMs = -1;  // from the kill to the element's error, -1 if none within the wait
    std::string error;
};

// Streams, kills the camera process, waits `settle` (the element now faces a
// camera that is gone), then stops the pipeline. The camera is restarted.
KilledRun stopAfterKill(const std::string& source, tevratest::FakeCameraProcess& camera, double settleSeconds) {
    KilledRun run;
    {
        Pipeline pipeline(source);
        if (!pipeline.play()) {
            std::fprintf(stderr, "%s did not start\n", source.c_str());
            return run;
        }
        for (unsigned i = 0; i < kWarmUp; ++i) {
            if (GstSample* sample = pipeline.pull()) gst_sample_unref(sample);
        }
        camera.kill();
        const auto killed = Clock::now();
        GstBus* bus = gst_element_get_bus(pipeline.element);
        // Keep the sink drained meanwhile, as a running application would.
        while (secondsSince(killed) < settleSeconds) {
            if (GstSample* sample = gst_app_sink_try_pull_sample(pipeline.sink, 10 * GST_MSECOND))
                gst_sample_unref(sample);
            if (run.errorMs < 0) {
                if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
                    run.errorMs = secondsSince(killed) * 1000;
                    GError* error = nullptr;
                    gst_message_parse_error(message, &error, nullptr);
                    run.error = error->message;
                    g_clear_error(&error);
                    gst_message_unref(message);
                }
            }
        }
        gst_object_unref(bus);
        run.stopMs = pipeline.stop(kStopLimit);
    }
    if (!camera.start() || !tevratest::setFakeCameraRate(kGigEFps)) {
        std::fprintf(stderr, "the simulator did not restart: %s\n", camera.error().c_str());
    }
    return run;
}

// Stream data packets (UDP, 1000 bytes or more: control packets and the
// stream's leaders and trailers are smaller) lost at random on lo, as the
// Aravis process tests lose them.
struct LossRun {
    bool ran = false;
    unsigned delivered = 0;
    std::uint64_t incomplete = 0;  // tevracamsrc's counter
    unsigned messages = 0;         // warnings and errors on the bus
    double stopMs = -1;
};

// Streams for `seconds` while `probability` of the data packets are lost,
// then stops the pipeline. The source is named "src".
LossRun lossRun(const std::string& source, const std::string& probability, double seconds, bool counters) {
    LossRun run;
    if (tevratest::runCommand({"iptables",   "-w", "5",         "-A",     "OUTPUT", "-o",
                               "lo",         "-p", "udp",       "-m",     "length", "--length",
                               "1000:65535", "-m", "statistic", "--mode", "random", "--probability",
                               probability,  "-j", "DROP"}) != 0) {
        return run;
    }
    {
        Pipeline pipeline(source);
        if (pipeline.play()) {
            run.ran = true;
            const auto start = Clock::now();
            while (secondsSince(start) < seconds) {
                if (GstSample* sample = gst_app_sink_try_pull_sample(pipeline.sink, 10 * GST_MSECOND)) {
                    ++run.delivered;
                    gst_sample_unref(sample);
                }
            }
            if (counters) {
                GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline.element), "src");
                guint64 incomplete = 0;
                g_object_get(src, "incomplete", &incomplete, nullptr);
                run.incomplete = incomplete;
                gst_object_unref(src);
            }
            GstBus* bus = gst_element_get_bus(pipeline.element);
            while (GstMessage* message =
                       gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_WARNING | GST_MESSAGE_ERROR))) {
                ++run.messages;
                gst_message_unref(message);
            }
            gst_object_unref(bus);
            run.stopMs = pipeline.stop(kStopLimit);
        }
    }
    tevratest::runCommand({"iptables",   "-w", "5",         "-D",     "OUTPUT", "-o",
                           "lo",         "-p", "udp",       "-m",     "length", "--length",
                           "1000:65535", "-m", "statistic", "--mode", "random", "--probability",
                           probability,  "-j", "DROP"});
    return run;
}

Rate lossGrabLoop(const std::string& probability) {
    Rate rate;
    const std::vector<std::string> rule = {
        "-o",        "lo",     "-p",     "udp",           "-m",        "length", "--length", "1000:65535", "-m",
        "statistic", "--mode", "random", "--probability", probability, "-j",     "DROP"};
    std::vector<std::string> add = {"iptables", "-w", "5", "-A", "OUTPUT"};
    add.insert(add.end(), rule.begin(), rule.end());
    if (tevratest::runCommand(add) != 0) return rate;
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera && camera->open(kGigESerial) == TevraCamera::OK) {
        camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
        camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8);
        if (camera->startGrabbing() == TevraCamera::OK) {
            cv::Mat image;
            const auto start = Clock::now();
            while (secondsSince(start) < 2.0) rate.fps += camera->grabImage(image) == TevraCamera::OK ? 1 : 0;
            camera->stopGrabbing();
        }
        camera->close();
    }
    std::vector<std::string> remove = {"iptables", "-w", "5", "-D", "OUTPUT"};
    remove.insert(remove.end(), rule.begin(), rule.end());
    tevratest::runCommand(remove);
    return rate;
}

std::string latencyText(GstClockTime time) {
    if (!GST_CLOCK_TIME_IS_VALID(time)) return "none";
    char text[32];
    if (time < GST_USECOND) {
        std::snprintf(text, sizeof text, "%llu ns", static_cast<unsigned long long>(time));
    } else {
        std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(time) / GST_MSECOND);
    }
    return text;
}

// What copying a frame of `bytes` into a new GstBuffer costs here, in
// milliseconds (median of 21, one thread that never waits, so wall time is
// its processor time): what an element that copies each frame out of its own
// memory would add to every frame.
double copyMs(std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        std::memset(from.data(), i, bytes);  // written just before, as a converted frame is
        const auto start = Clock::now();
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_fill(buffer, 0, from.data(), bytes);
        times.push_back(secondsSince(start) * 1000);
        gst_buffer_unref(buffer);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    if (!tevratest::enterLoopbackNetworkOrSay(tevratest::Provider::AravisAndSim, "tevra-bench-gst"))
        return tevratest::kNotRun;
    setenv("TEVRA_SIM_CAMERAS", kSimCameras, 1);
    gst_init(&argc, &argv);
    GError* error = nullptr;
    GstPlugin* plugin = gst_plugin_load_file(TEVRA_GST_PLUGIN_FILE, &error);
    if (plugin == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", TEVRA_GST_PLUGIN_FILE, error ? error->message : "?");
        return 1;
    }
    gst_object_unref(plugin);
    const bool haveAravisSrc = gst_element_factory_find("aravissrc") != nullptr;

    tevratest::FakeCameraProcess camera(kGigESerial);
    if (!camera.start() || !tevratest::setFakeCameraRate(kGigEFps)) {
        std::fprintf(stderr, "the GigE Vision simulator did not start: %s\n", camera.error().c_str());
        return 1;
    }
    const std::string ours = std::string("tevracamsrc serial=") + kGigESerial + " pixel-format=mono8";
    const std::string theirs = "aravissrc ! video/x-raw,format=GRAY8";

    // Interleaved rounds, so that the machine's drifting load falls on all three.
    std::vector<double> loopFps, oursFps, theirsFps;
    std::vector<Rate> simRates[4];  // Mono8 loop, Mono8 element, RGB8 loop, RGB8 element
    std::size_t gigeMemories = 0;
    const std::string simSource = std::string("tevracamsrc serial=") + kSimSerial + " pixel-format=";
    for (int round = 0; round < kRounds; ++round) {
        loopFps.push_back(grabLoop(kGigESerial, TevraCamera::PIXEL_FORMAT_MONO8, kGigEFrames).fps);
        const Rate run = pipelineRate(ours, kGigEFrames);
        oursFps.push_back(run.fps);
        gigeMemories = std::max(gigeMemories, run.memories);
        if (haveAravisSrc) theirsFps.push_back(pipelineRate(theirs, kGigEFrames).fps);
        simRates[0].push_back(grabLoop(kSimSerial, TevraCamera::PIXEL_FORMAT_MONO8, kSimFrames));
        simRates[1].push_back(pipelineRate(simSource + "mono8", kSimFrames));
        simRates[2].push_back(grabLoop(kSimSerial, TevraCamera::PIXEL_FORMAT_RGB8, kSimFrames));
        simRates[3].push_back(pipelineRate(simSource + "rgb8", kSimFrames));
        std::fprintf(stderr, "round %d of %d done\n", round + 1, kRounds);
    }

    const Negotiated oursDefault = negotiated(std::string("tevracamsrc name=src serial=") + kGigESerial);
    const Negotiated theirsDefault = haveAravisSrc ? negotiated("aravissrc name=src") : Negotiated{};
    const int oursChanged = changedHeldBuffers(ours, 8, 200);
    const int theirsChanged = haveAravisSrc ? changedHeldBuffers(theirs, 8, 200) : -1;
    const std::string oursNamed = std::string("tevracamsrc name=src serial=") + kGigESerial + " pixel-format=mono8";
    const std::string theirsNamed = "aravissrc name=src ! video/x-raw,format=GRAY8";
    const KilledRun oursKilled = stopAfterKill(ours, camera, 0.5);
    const KilledRun theirsKilled = haveAravisSrc ? stopAfterKill(theirs, camera, 0.5) : KilledRun{};
    // Long enough for either element to give up on the camera and say so.
    const KilledRun oursKilledLong = stopAfterKill(ours, camera, 12);
    const KilledRun theirsKilledLong = haveAravisSrc ? stopAfterKill(theirs, camera, 12) : KilledRun{};
    // Last: aravissrc may not stop under loss, and is then left holding the
    // camera on a thread of its own.
    const Rate loopUnderLoss[2] = {lossGrabLoop("0.01"), lossGrabLoop("0.05")};
    LossRun loss[2][2];  // [1 %, 5 %][tevracamsrc, aravissrc]
    const char* probabilities[2] = {"0.01", "0.05"};
    for (int p = 0; p < 2; ++p) {
        loss[p][0] = lossRun(oursNamed, probabilities[p], 2.0, true);
        if (haveAravisSrc) loss[p][1] = lossRun(theirsNamed, probabilities[p], 2.0, false);
    }

    const double loop = median(loopFps), our = median(oursFps), their = median(theirsFps);
    std::printf(
        "\nGigE Vision simulator (arv-fake-gv-camera-0.8, 127.0.0.1, %dx%d Mono8, set to %.0f frames/s), "
        "median of %d rounds of %u frames:\n",
        oursDefault.width, oursDefault.height, kGigEFps, kRounds, kGigEFrames);
    std::printf("| %-44s | %-14s | %-14s | %-22s |\n", "measure", "tevracamsrc", "aravissrc", "target");
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(24, '-').c_str());
    std::printf("| %-44s | %14.1f | %14.1f | %-22s |\n", "frames/s into an appsink", our, their, "");
    std::printf("| %-44s | %14.1f | %14s | %-22s |\n", "frames/s of the C++ grabImage loop", loop, "", "");
    std::printf("| %-44s | %14.3f | %14s | %-22s |\n", "ratio to the C++ grabImage loop", loop > 0 ? our / loop : 0, "",
                ">= 0.95");
    std::printf("| %-44s | %14.3f | %14s | %-22s |\n", "ratio to aravissrc", their > 0 ? our / their : 0, "", ">= 1.0");
    std::printf("| %-44s | %14zu | %14s | %-22s |\n", "distinct buffer memories over a run", gigeMemories, "", "");
    std::printf("| %-44s | %14s | %14s | %-22s |\n", "reported latency", latencyText(oursDefault.latency).c_str(),
                latencyText(theirsDefault.latency).c_str(), "one frame period");
    std::printf("| %-44s | %14s | %14s | %-22s |\n", "format without a caps filter (camera: Mono8)",
                oursDefault.format.c_str(), theirsDefault.format.c_str(), "GRAY8");
    std::printf("| %-44s | %11d/8 | %11d/8 | %-22s |\n", "held buffers changed after 200 more frames", oursChanged,
                theirsChanged, "0/8");
    std::printf("| %-44s | %11.1f ms | %11.1f ms | %-22s |\n", "stop 0.5 s after the camera was killed",
                oursKilled.stopMs, theirsKilled.stopMs, "<= 200 ms");
    std::printf("| %-44s | %11.1f ms | %11.1f ms | %-22s |\n", "stop 12 s after the camera was killed",
                oursKilledLong.stopMs, theirsKilledLong.stopMs, "<= 200 ms");
    std::printf("| %-44s | %11.0f ms | %11.0f ms | %-22s |\n", "error after the kill (-1: none in 12 s)",
                oursKilledLong.errorMs, theirsKilledLong.errorMs, "");
    for (int p = 0; p < 2; ++p) {
        if (!loss[p][0].ran) {
            std::printf("| %-44s | %14s | %14s | %-22s |\n", "packet loss (iptables unavailable)", "-", "-", "");
            continue;
        }
        const int percent = p == 0 ? 1 : 5;
        char label[64];
        std::snprintf(label, sizeof label, "%d %% packets lost, 2 s: frames delivered", percent);
        std::printf("| %-44s | %14u | %14u | %-22s |\n", label, loss[p][0].delivered, loss[p][1].delivered, "");
        std::snprintf(label, sizeof label, "%d %% lost: frames of the C++ grab loop, 2 s", percent);
        std::printf("| %-44s | %14.0f | %14s | %-22s |\n", label, loopUnderLoss[p].fps, "", "");
        std::snprintf(label, sizeof label, "%d %% lost: incomplete counted / bus messages", percent);
        std::printf("| %-44s | %7llu / %4u | %7s / %4u | %-22s |\n", label,
                    static_cast<unsigned long long>(loss[p][0].incomplete), loss[p][0].messages, "-",
                    loss[p][1].messages, "");
        std::snprintf(label, sizeof label, "%d %% lost: stop", percent);
        std::printf("| %-44s | %11.1f ms | %11.1f ms | %-22s |\n", label, loss[p][0].stopMs, loss[p][1].stopMs,
                    "<= 200 ms");
    }
    std::printf("\nErrors after the kill:\n  tevracamsrc: %s\n  aravissrc:   %s\n", oursKilledLong.error.c_str(),
                theirsKilledLong.error.c_str());

    const auto medianOf = [](const std::vector<Rate>& rates, double Rate::*field) {
        std::vector<double> values;
        for (const auto& rate : rates) values.push_back(rate.*field);
        return median(values);
    };
    std::size_t simMemories = 0;
    for (const auto& rate : simRates[1]) simMemories = std::max(simMemories, rate.memories);
    std::printf("\nSimulated camera in this process, 2448x2048 at 100 frames/s, median of %d rounds of %u frames:\n",
                kRounds, kSimFrames);
    std::printf("| %-9s | %12s | %14s | %8s | %15s | %16s | %13s |\n", "format", "grabImage /s", "tevracamsrc /s",
                "ratio", "grabImage ms/f", "tevracamsrc ms/f", "one copy ms");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(11, '-').c_str(), std::string(14, '-').c_str(),
                std::string(16, '-').c_str(), std::string(10, '-').c_str(), std::string(17, '-').c_str(),
                std::string(18, '-').c_str(), std::string(15, '-').c_str());
    for (int format = 0; format < 2; ++format) {
        const double loopRate = medianOf(simRates[2 * format], &Rate::fps);
        const double ourRate = medianOf(simRates[2 * format + 1], &Rate::fps);
        const std::size_t frameBytes = std::size_t{2448} * 2048 * (format == 0 ? 1 : 3);
        std::printf("| %-9s | %12.1f | %14.1f | %8.3f | %15.3f | %16.3f | %13.3f |\n",
                    format == 0 ? "Mono8" : "RGB8->BGR", loopRate, ourRate, loopRate > 0 ? ourRate / loopRate : 0,
                    medianOf(simRates[2 * format], &Rate::cpuMsPerFrame),
                    medianOf(simRates[2 * format + 1], &Rate::cpuMsPerFrame), copyMs(frameBytes));
    }
    std::printf(
        "(ms/f: processor time of the whole process per frame; one copy: the time copying one frame "
        "into a new GstBuffer takes, what a copy of each frame would add; tevracamsrc's buffers came in %zu distinct "
        "memories over a run of Mono8)\n",
        simMemories);
    std::printf("(stop -1.0 ms: set_state(NULL) had not returned after %.0f s, or the pipeline did not start)\n",
                kStopLimit);
    std::fflush(stdout);
    // _exit runs no destructor: the simulator (restarted after each kill) is
    // ended here, so the benchmark leaves nothing running.
    camera.kill();
    // A pipeline left stopping on its own thread would hold up an ordinary exit.
    _exit(0);
}
