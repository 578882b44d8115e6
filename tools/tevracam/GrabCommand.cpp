// tevracam grab: configure a camera, grab N frames, write them as image files.
//
// Order matters: the output directory is checked before the camera is touched,
// and every setting is applied before grabbing starts, because the pixel
// format is locked while a camera grabs.
//
// This thread only fetches; a pool of encoder threads writes (WriterPool),
// fed through a bounded queue, so encoding never holds up the camera. When the
// queue is full, a free-running camera's frame is dropped and counted: its
// successors are already on their way, and waiting would only lose them
// instead. A software-triggered camera waits for room before the next trigger,
// since nothing is produced until the tool asks.
//
// --count is the number of files written: a fetch that fails (said with its
// cause) or a frame that is dropped is fetched again under the same frame
// number, so the files are numbered 1 to --count without gaps. The run gives
// up (kExitGaveUp) after --max-failures failed fetches in a row, or at once
// when the camera is lost without --reconnect, since every later fetch would
// fail the same way. A frame file that cannot be written stops the run at
// once (kExitWriteFailed): a full disk or a read-only file system fails every
// following write too. The frames still queued are thrown away, the files
// already written stay as they are, and no partial file is left.
//
// A directory that holds this camera's frames from an earlier run is refused
// (kExitEarlierFrames) unless --overwrite is given; then those frames are
// removed once the camera grabs, so the directory holds this run's alone.
//
// With --reconnect the frames are fetched through a ReconnectingCamera: a lost
// camera is waited for (one line when it is lost, one when it is back), opened
// again with the same settings, and the run goes on; the summary counts the
// reconnects and the frames a free-running camera sent while it was away.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <TevraCamera.h>
#include <tevrahost/ReconnectingCamera.h>
#include <tevrahost/StatusText.h>
#include <opencv2/core.hpp>

#include "CameraReconnect.h"
#include "CameraSession.h"
#include "Commands.h"
#include "ExitCode.h"
#include "FrameFile.h"
#include "FrameQueue.h"
#include "OutputDirectory.h"
#include "PartialFiles.h"
#include "Printable.h"
#include "ProgressBar.h"
#include "WriterPool.h"

namespace tevracam {
namespace {

// Frames waiting for an encoder: two per encoder thread absorb a slow write or
// two without dropping, within a memory budget for large frames.
constexpr std::size_t kQueuedFramesPerJob = 2;
constexpr std::size_t kQueueMemoryBudget = std::size_t{512} << 20;

std::size_t queueCapacity(unsigned jobs, std::size_t frameBytes) {
    const std::size_t wanted = kQueuedFramesPerJob * jobs;
    const std::size_t affordable = frameBytes == 0 ? wanted : kQueueMemoryBudget / frameBytes;
    return std::max<std::size_t>(2, std::min(wanted, affordable));
}

volatile std::sig_atomic_t interruptRequested = 0;
// The camera a Ctrl-C also stops waiting for (requestStop is async-signal-safe).
tevra::ReconnectingCamera* volatile waitingCamera = nullptr;

// The first Ctrl-C ends the run after the current frame, so the frames already
// fetched are written, the camera stopped and closed and the summary printed.
// The second ends the process at once, as Ctrl-C usually does, after removing
// the temporary files of writes in progress.
extern "C" void onInterrupt(int signalNumber) {
    if (interruptRequested == 0) {
        interruptRequested = 1;
        if (tevra::ReconnectingCamera* camera = waitingCamera) camera->requestStop();
        return;
    }
    removePartialFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void printSettings(TevraCamera& camera, const std::string& shownSerial, const CameraSettings& settings) {
    std::printf("%s: %s, trigger %s, exposure %s, gain %s\n", shownSerial.c_str(), formatName(settings.format),
                settings.trigger == TriggerChoice::Software ? "software" : "free-running",
                exposureText(camera.getExposureTime()).c_str(), gainText(camera.getGain()).c_str());
}

double perSecond(std::uint64_t frames, double seconds) {
    return seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
}

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// What the threads of one run share. Lines on stderr and the progress bar
// go through `console`, so that they never cut into one another.
struct Run {
    Run(const GrabOptions& grabOptions, std::uint64_t total)
        : options(grabOptions), shownSerial(printable(grabOptions.serial)), progress(total) {}

    const GrabOptions& options;
    const std::string shownSerial;
    std::filesystem::path directory;
    std::mutex console;
    ProgressBar progress;
    // The fetch thread's alone.
    std::uint64_t grabbed = 0;
    std::uint64_t queued = 0;  // frames handed to the encoders, numbered 1 to queued
    std::uint64_t dropped = 0;
    std::uint64_t fetchFailed = 0;
    bool toldOfWaiting = false;
    std::string gaveUpBecause;
    // The encoder threads'.
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> writeFailed{0};
    // Set by the first write that fails, which alone writes `writeError`;
    // read by the fetch thread to stop, and after the encoders have ended.
    std::atomic<bool> writeStopped{false};
    std::string writeError;
};

// On the first failure, the queue is abandoned so that the encoders stop; the
// writes already under way end as they may (a whole file or none).
void writeFrame(Run& run, FrameQueue& queue, const QueuedFrame& frame) {
    const auto file = run.directory / frameFileName(run.options.serial, frame.index,
                                                    fileExtension(run.options.encoding.format, frame.image.channels()));
    std::string why;
    if (writeFrameFile(file, frame.image, run.options.encoding, why)) {
        ++run.written;
        return;
    }
    ++run.writeFailed;
    if (run.writeStopped.exchange(true)) return;
    run.writeError = "cannot write '" + file.string() + "': " + why;
    queue.abandon();
}

void reportFirstDrop(Run& run, std::uint64_t index, std::size_t capacity) {
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::fprintf(stderr,
                 "tevracam: frame %" PRIu64
                 " of %s dropped: all %zu places in the queue are taken; the encoders "
                 "are slower than the camera (more --jobs, a lower --png-level or --file-format pgm write faster). "
                 "Dropped frames are counted in the summary.\n",
                 index, run.shownSerial.c_str(), capacity);
}

void reportFirstWait(Run& run, std::size_t capacity) {
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::fprintf(stderr,
                 "tevracam: all %zu places in the queue are taken: each software trigger now waits for the "
                 "encoders (more --jobs, a lower --png-level or --file-format pgm write faster)\n",
                 capacity);
}

// The frame's line of --verbose, with the file it goes to, or "dropped".
void printFrame(Run& run, std::uint64_t index, cv::Size size, const std::string& kind, int channels,
                double milliseconds, bool dropped) {
    const std::string name =
        dropped ? "dropped"
                : frameFileName(run.options.serial, index, fileExtension(run.options.encoding.format, channels));
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::printf("  frame %" PRIu64 ": %dx%d %s, %.2f ms, %s\n", index, size.width, size.height, kind.c_str(),
                milliseconds, name.c_str());
}

void updateProgress(Run& run) {
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.update(run.queued, run.fetchFailed + run.writeFailed.load(), run.dropped);
}

// A failed fetch, said with its cause. True when the run goes on and fetches
// the frame again; false after setting `gaveUpBecause`.
bool fetchFailed(Run& run, std::uint64_t index, Status status, bool reconnecting, unsigned& failuresInARow) {
    ++run.fetchFailed;
    ++failuresInARow;
    const unsigned limit = run.options.maxFailures;
    if (status == TevraCamera::DEVICE_LOST && !reconnecting) {
        run.gaveUpBecause = "the camera was lost (--reconnect waits for it to come back)";
    } else if (limit != 0 && failuresInARow >= limit) {
        run.gaveUpBecause =
            std::to_string(failuresInARow) + " fetches in a row failed (--max-failures " + std::to_string(limit) + ")";
    }
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::fprintf(stderr, "tevracam: frame %" PRIu64 " of %s: no image: %s%s\n", index, run.shownSerial.c_str(),
                 tevra::statusText(status).c_str(),
                 run.gaveUpBecause.empty() && interruptRequested == 0 ? "; fetching it again" : "");
    return run.gaveUpBecause.empty();
}

// Fetches frames into the queue until --count of them are queued;
// kExitSuccess (also when interrupted or stopped by a write error),
// kExitGaveUp, or kExitCameraFailed when the camera delivers frames of
// another format than asked for. `reconnecting` is null without --reconnect.
int fetchFrames(Run& run, TevraCamera& camera, tevra::ReconnectingCamera* reconnecting, FrameQueue& queue,
                unsigned jobs) {
    const GrabOptions& options = run.options;
    const bool software = options.camera.trigger == TriggerChoice::Software;
    unsigned failuresInARow = 0;
    // `queued < count` cannot overflow, whatever the count.
    while (run.queued < options.count && interruptRequested == 0 && !run.writeStopped) {
        const std::uint64_t index = run.queued + 1;
        QueuedFrame frame{index, queue.takeSpare()};
        const auto started = Clock::now();
        Status status = TevraCamera::OK;
        if (reconnecting != nullptr) {
            status = software ? reconnecting->triggerGrab(frame.image) : reconnecting->grab(frame.image);
        } else {
            status = software ? camera.triggerGrabImage(frame.image) : camera.grabImage(frame.image);
        }
        if (status != TevraCamera::OK) {
            if (!fetchFailed(run, index, status, reconnecting != nullptr, failuresInARow)) return kExitGaveUp;
        } else if (frame.image.channels() != expectedChannels(options.camera.format)) {
            std::lock_guard<std::mutex> lock(run.console);
            run.progress.clear();
            std::fprintf(stderr, "tevracam: error: camera %s refused pixel format %s: it delivers %d-channel frames\n",
                         run.shownSerial.c_str(), formatName(options.camera.format), frame.image.channels());
            return kExitCameraFailed;
        } else {
            failuresInARow = 0;
            ++run.grabbed;
            const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            if (run.grabbed == 1) queue.setCapacity(queueCapacity(jobs, frame.image.total() * frame.image.elemSize()));
            const cv::Size size = frame.image.size();
            const std::string kind = imageKind(frame.image);
            const int channels = frame.image.channels();
            const std::uint64_t droppedBefore = run.dropped;
            bool queued = queue.tryPush(frame);
            if (!queued && software && !run.writeStopped) {
                if (!run.toldOfWaiting) reportFirstWait(run, queue.capacity());
                run.toldOfWaiting = true;
                queued = queue.push(frame);  // false once a write error abandoned the queue
            } else if (!queued && !run.writeStopped) {
                if (run.dropped++ == 0) reportFirstDrop(run, index, queue.capacity());
                queue.recycle(std::move(frame.image));
            }
            if (options.verbose) {
                printFrame(run, index, size, kind, channels, milliseconds, run.dropped != droppedBefore);
            }
            if (queued) ++run.queued;
        }
        updateProgress(run);
    }
    return kExitSuccess;
}

// Without --overwrite, refuses a directory holding this camera's frames; with
// it, lists them for removal once the camera grabs.
int checkEarlierFrames(const Run& run, std::vector<std::filesystem::path>& earlier) {
    earlier = earlierFrames(run.directory, run.options.serial);
    if (earlier.empty() || run.options.overwrite) return kExitSuccess;
    std::fprintf(stderr,
                 "tevracam: error: output directory '%s' already holds %zu frame file%s of camera %s from an "
                 "earlier run (%s%s); give --overwrite to replace them, or choose another --out\n",
                 run.directory.string().c_str(), earlier.size(), earlier.size() == 1 ? "" : "s",
                 run.shownSerial.c_str(), earlier.front().filename().string().c_str(),
                 earlier.size() == 1 ? "" : ", ...");
    return kExitEarlierFrames;
}

int removeEarlierFrames(const std::vector<std::filesystem::path>& earlier) {
    for (const auto& file : earlier) {
        std::error_code error;
        std::filesystem::remove(file, error);
        if (error) {
            std::fprintf(stderr, "tevracam: error: cannot remove '%s' of an earlier run: %s\n", file.string().c_str(),
                         error.message().c_str());
            return kExitOutputFailed;
        }
    }
    return kExitSuccess;
}

}  // namespace

unsigned defaultJobs() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDefaultJobs); }

int runGrab(const GrabOptions& options) {
    Run run(options, options.count);
    run.directory = options.outputDirectory;
    if (const int exitCode = prepareOutputDirectory(run.directory); exitCode != kExitSuccess) return exitCode;
    std::vector<std::filesystem::path> earlier;
    if (const int exitCode = checkEarlierFrames(run, earlier); exitCode != kExitSuccess) return exitCode;

    CameraSession session;
    if (const int exitCode = session.open(options.serial); exitCode != kExitSuccess) return exitCode;
    if (const int exitCode = applySettings(session, options.camera); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    std::unique_ptr<tevra::ReconnectingCamera> reconnecting;
    if (options.reconnect) {
        tevra::ReconnectOptions reconnectOptions;
        reconnectOptions.onEvent = [&run](tevra::ReconnectEvent, const std::string& line) {
            std::lock_guard<std::mutex> lock(run.console);
            run.progress.clear();
            std::fprintf(stderr, "tevracam: %s\n", line.c_str());
        };
        reconnecting = std::make_unique<tevra::ReconnectingCamera>(session.sharedCamera(), options.serial,
                                                                   std::move(reconnectOptions));
        reconnecting->adoptCamera(keptSettingsOf(options.camera), false);
    }
    // Through the reconnecting camera, which then resumes grabbing after a reconnect.
    if (const Status status = reconnecting ? reconnecting->startGrabbing() : camera.startGrabbing();
        status != TevraCamera::OK) {
        return session.failed("starting to grab", status);
    }
    if (const int exitCode = removeEarlierFrames(earlier); exitCode != kExitSuccess) return exitCode;
    waitingCamera = reconnecting.get();

    catchInterrupt();
    if (options.verbose) printSettings(camera, run.shownSerial, options.camera);
    const unsigned jobs = options.jobs != 0 ? options.jobs : defaultJobs();
    FrameQueue queue(queueCapacity(jobs, 0));
    const auto started = Clock::now();
    int exitCode = kExitSuccess;
    Clock::time_point grabbingEnded;
    {
        WriterPool writers(queue, jobs, [&run, &queue](const QueuedFrame& frame) { writeFrame(run, queue, frame); });
        exitCode = fetchFrames(run, camera, reconnecting.get(), queue, jobs);
        grabbingEnded = Clock::now();
        waitingCamera = nullptr;
        camera.stopGrabbing();
        writers.finish();
    }
    const auto ended = Clock::now();
    {
        std::lock_guard<std::mutex> lock(run.console);
        run.progress.clear();
    }
    if (exitCode == kExitCameraFailed) return exitCode;

    const std::uint64_t written = run.written.load();
    const std::uint64_t failed = run.fetchFailed + run.writeFailed.load();
    const double grabbingSeconds = secondsBetween(started, grabbingEnded);
    const double runSeconds = secondsBetween(started, ended);
    const std::string where = std::filesystem::absolute(run.directory).lexically_normal().string();
    const bool interrupted = interruptRequested != 0;
    std::printf("%s: %" PRIu64 " frames grabbed, %" PRIu64 " written, %" PRIu64 " dropped, %" PRIu64
                " failed, in %s%s\n",
                run.shownSerial.c_str(), run.grabbed, written, run.dropped, failed, where.c_str(),
                interrupted ? " (interrupted)" : "");
    std::printf(
        "%s: frames/s: %.1f grabbed, %.1f written, %.1f dropped, %.1f failed (%.2f s grabbing, %.2f s "
        "until the last file; %u encoder thread%s)\n",
        run.shownSerial.c_str(), perSecond(run.grabbed, grabbingSeconds), perSecond(written, runSeconds),
        perSecond(run.dropped, runSeconds), perSecond(failed, runSeconds), grabbingSeconds, runSeconds, jobs,
        jobs == 1 ? "" : "s");
    if (reconnecting) {
        std::printf("%s: %" PRIu64 " reconnect%s, %" PRIu64 " frames missed while the camera was away\n",
                    run.shownSerial.c_str(), reconnecting->reconnects(), reconnecting->reconnects() == 1 ? "" : "s",
                    reconnecting->framesMissed());
    }
    std::fflush(stdout);

    if (run.writeStopped) {
        std::fprintf(stderr, "tevracam: error: %s; stopped with %" PRIu64 " of %" PRIu64 " frames written\n",
                     run.writeError.c_str(), written, options.count);
        return kExitWriteFailed;
    }
    if (exitCode == kExitGaveUp) {
        std::fprintf(stderr, "tevracam: error: camera %s: gave up: %s; %" PRIu64 " of %" PRIu64 " frames written\n",
                     run.shownSerial.c_str(), run.gaveUpBecause.c_str(), written, options.count);
        return kExitGaveUp;
    }
    if (interrupted) return kExitInterrupted;
    return kExitSuccess;
}

}  // namespace tevracam
