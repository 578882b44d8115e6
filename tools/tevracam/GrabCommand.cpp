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
// Beside the frames, <serial>-frames.csv gets a row per file written, with the
// camera's frame id, its timestamps and the frames lost before it (FramesCsv),
// in frame order; the summary counts the frames lost by gaps in the ids.
// --name-by id names the files by frame id instead of 1 to --count (still
// --count files); ids that do not rise would give two frames one name, so
// such a run stops (kExitCameraFailed).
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
#include <TevraCameraExtensions.h>
#include <tevrahost/ReconnectingCamera.h>
#include <tevrahost/StatusText.h>
#include <opencv2/core.hpp>
#include "tevrahost/TriggerNames.h"

#include "CameraReconnect.h"
#include "CameraSession.h"
#include "Commands.h"
#include "ExitCode.h"
#include "FrameFile.h"
#include "FrameQueue.h"
#include "FramesCsv.h"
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
    std::printf("%s: %s, trigger %s, exposure %s, gain %s\n", shownSerial.c_str(),
                settings.format ? formatName(*settings.format) : "the camera's format",
                settings.trigger == TriggerChoice::Software ? "software"
                : settings.trigger == TriggerChoice::Line   ? tevra::triggerSourceName(settings.lineSource)
                                                            : "free-running",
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
    std::uint64_t lostByIds = 0;  // frames the camera sent that never arrived, by gaps in the ids
    std::uint64_t lastId = 0;     // of the last frame fetched
    bool toldOfWaiting = false;
    std::string gaveUpBecause;
    // The encoder threads'.
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> writeFailed{0};
    // Set by the first write that fails, which alone writes `writeError`;
    // read by the fetch thread to stop, and after the encoders have ended.
    std::atomic<bool> writeStopped{false};
    std::string writeError;
    std::filesystem::path csvPath;
    FramesCsv csv;
};

std::string fileNameOf(const Run& run, std::uint64_t index, const tevra::FrameInfo& info, int channels) {
    const std::uint64_t number = run.options.nameBy == NameBy::Id ? info.frameId : index;
    return frameFileName(run.options.serial, number, fileExtension(run.options.encoding.format, channels));
}

// The first write error stops the run; later ones only count.
void stopWriting(Run& run, FrameQueue& queue, const std::string& error) {
    if (run.writeStopped.exchange(true)) return;
    run.writeError = error;
    queue.abandon();
}

// On the first failure, the queue is abandoned so that the encoders stop; the
// writes already under way end as they may (a whole file or none).
// A frame's row goes to the CSV only once its file is complete.
void writeFrame(Run& run, FrameQueue& queue, const QueuedFrame& frame) {
    const std::string name = fileNameOf(run, frame.index, frame.info, frame.image.channels());
    const auto file = run.directory / name;
    std::string why;
    if (!writeFrameFile(file, frame.image, run.options.encoding, why)) {
        ++run.writeFailed;
        stopWriting(run, queue, "cannot write '" + file.string() + "': " + why);
        std::string ignored;  // the CSV's own failure would be said on its next row
        run.csv.skip(frame.index, ignored);
        return;
    }
    ++run.written;
    if (!run.csv.add(frame.index, framesCsvRow(name, frame.info), why)) {
        stopWriting(run, queue, "cannot write '" + run.csvPath.string() + "': " + why);
    }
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

// The frame's line of --verbose, with the camera's frame id and the file it
// goes to, or "dropped".
void printFrame(Run& run, std::uint64_t index, const tevra::FrameInfo& info, cv::Size size, const std::string& kind,
                int channels, double milliseconds, bool dropped) {
    const std::string name = dropped ? "dropped" : fileNameOf(run, index, info, channels);
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::printf("  frame %" PRIu64 ": %dx%d %s, %.2f ms, id %" PRIu64 ", %s\n", index, size.width, size.height,
                kind.c_str(), milliseconds, info.frameId, name.c_str());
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

// With --name-by id, a frame whose id does not rise over the last one's
// (a camera that gives no ids, or counts afresh) would take an earlier
// frame's name: said, and the run stops.
bool idRises(Run& run, const tevra::FrameInfo& info) {
    if (run.options.nameBy != NameBy::Id || run.grabbed == 0 || info.frameId > run.lastId) return true;
    std::lock_guard<std::mutex> lock(run.console);
    run.progress.clear();
    std::fprintf(stderr,
                 "tevracam: error: camera %s sent frame id %" PRIu64 " after %" PRIu64
                 ": files named by id (--name-by id) would repeat a name\n",
                 run.shownSerial.c_str(), info.frameId, run.lastId);
    return false;
}

Status fetchOne(const Run& run, TevraCamera& camera, tevra::ReconnectingCamera* reconnecting, QueuedFrame& frame) {
    const bool software = run.options.camera.trigger == TriggerChoice::Software;
    if (reconnecting != nullptr) {
        return software ? reconnecting->triggerGrabFrame(frame.image, frame.info)
                        : reconnecting->grabFrame(frame.image, frame.info);
    }
    return software ? tevra::triggerGrabFrame(camera, frame.image, frame.info)
                    : tevra::grabFrame(camera, frame.image, frame.info);
}

// Fetches frames into the queue until --count of them are queued;
// kExitSuccess (also when interrupted or stopped by a write error),
// kExitGaveUp, or kExitCameraFailed when the camera delivers frames of
// another format than asked for, or ids that cannot name files.
// `reconnecting` is null without --reconnect.
int fetchFrames(Run& run, TevraCamera& camera, tevra::ReconnectingCamera* reconnecting, FrameQueue& queue,
                unsigned jobs) {
    const GrabOptions& options = run.options;
    const bool software = options.camera.trigger == TriggerChoice::Software;
    unsigned failuresInARow = 0;
    // `queued < count` cannot overflow, whatever the count.
    while (run.queued < options.count && interruptRequested == 0 && !run.writeStopped) {
        const std::uint64_t index = run.queued + 1;
        QueuedFrame frame{index, queue.takeSpare(), {}};
        const auto started = Clock::now();
        // A line-triggered camera sends nothing until a pulse: its time-outs
        // are waiting, not failures.
        const bool line = options.camera.trigger == TriggerChoice::Line;
        Status status = fetchOne(run, camera, reconnecting, frame);
        while (line && status == TevraCamera::TIMEOUT && interruptRequested == 0)
            status = fetchOne(run, camera, reconnecting, frame);
        if (status != TevraCamera::OK) {
            if (!fetchFailed(run, index, status, reconnecting != nullptr, failuresInARow)) return kExitGaveUp;
        } else if (options.camera.format && frame.image.channels() != expectedChannels(*options.camera.format)) {
            std::lock_guard<std::mutex> lock(run.console);
            run.progress.clear();
            std::fprintf(stderr, "tevracam: error: camera %s refused pixel format %s: it delivers %d-channel frames\n",
                         run.shownSerial.c_str(), formatName(*options.camera.format), frame.image.channels());
            return kExitCameraFailed;
        } else if (!idRises(run, frame.info)) {
            return kExitCameraFailed;
        } else {
            failuresInARow = 0;
            ++run.grabbed;
            run.lostByIds += frame.info.lostSincePrevious;
            run.lastId = frame.info.frameId;
            const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            if (run.grabbed == 1) queue.setCapacity(queueCapacity(jobs, frame.image.total() * frame.image.elemSize()));
            const cv::Size size = frame.image.size();
            const std::string kind = imageKind(frame.image);
            const int channels = frame.image.channels();
            const tevra::FrameInfo info = options.verbose ? frame.info : tevra::FrameInfo{};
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
                printFrame(run, index, info, size, kind, channels, milliseconds, run.dropped != droppedBefore);
            }
            if (queued) ++run.queued;
        }
        updateProgress(run);
    }
    return kExitSuccess;
}

// Without --overwrite, refuses a directory holding this camera's frames; with
// it, lists them for removal once the camera grabs, the frames CSV first: a
// removal that fails part-way must not leave a CSV naming files that are gone.
int checkEarlierFrames(const Run& run, std::vector<std::filesystem::path>& earlier) {
    earlier = earlierFrames(run.directory, run.options.serial);
    std::stable_partition(earlier.begin(), earlier.end(), [&run](const std::filesystem::path& file) {
        return file.filename() == run.csvPath.filename();
    });
    if (earlier.empty() || run.options.overwrite) return kExitSuccess;
    std::vector<std::filesystem::path> frames;
    for (const auto& file : earlier) {
        if (file.filename() != run.csvPath.filename()) frames.push_back(file);
    }
    if (frames.empty()) {
        std::fprintf(stderr,
                     "tevracam: error: output directory '%s' already holds %s of an earlier run; give "
                     "--overwrite to replace it, or choose another --out\n",
                     run.directory.string().c_str(), run.csvPath.filename().string().c_str());
        return kExitEarlierFrames;
    }
    std::fprintf(stderr,
                 "tevracam: error: output directory '%s' already holds %zu frame file%s of camera %s from an "
                 "earlier run (%s%s); give --overwrite to replace them, or choose another --out\n",
                 run.directory.string().c_str(), frames.size(), frames.size() == 1 ? "" : "s", run.shownSerial.c_str(),
                 frames.front().filename().string().c_str(), frames.size() == 1 ? "" : ", ...");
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
    run.csvPath = run.directory / framesCsvName(options.serial);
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
    if (std::string why; !run.csv.create(run.csvPath, why)) {
        std::fprintf(stderr, "tevracam: error: cannot write '%s': %s\n", run.csvPath.string().c_str(), why.c_str());
        return kExitOutputFailed;
    }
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
    if (std::string why; !run.csv.finish(why) && !run.writeStopped.exchange(true)) {
        run.writeError = "cannot write '" + run.csvPath.string() + "': " + why;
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
    std::printf("%s: %" PRIu64 " frame%s lost by gaps in the camera's frame ids; %" PRIu64 " rows in %s\n",
                run.shownSerial.c_str(), run.lostByIds, run.lostByIds == 1 ? "" : "s", run.csv.rows(),
                run.csvPath.filename().string().c_str());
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
