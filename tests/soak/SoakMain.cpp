// tevra-soak: a production line in miniature, for SOAK_MINUTES (make soak).
//
//   - four simulated cameras at 30 frames/s, each grabbing continuously on a
//     thread of its own in this process, every frame compared with its pattern;
//   - one GigE Vision camera of a protocol-level simulator on 127.0.0.1 that
//     loses 1 % of its stream packets, recorded by `tevracam grab --reconnect`,
//     the simulator killed and started again every 60 s; the frames written are
//     compared with the simulator's pattern and removed.
//
// After the first minute, and at the end, it reads the resident memory, open
// descriptors and threads of this process and of tevracam; it prints every
// figure and fails (exit 1) on what a user would lose: memory grown by more
// than 1 MiB, descriptors or threads that differ, a wrong frame, a failed call
// that is not the loss of a frame, fewer than 99 % of the asked frames
// delivered, frames that do not resume within 5 s of a restart, or a line
// other than the expected ones printed outside a restart. Frames lost outside
// the restarts (incomplete, or none within the time-out) are counted and
// printed by cause; they fail the run only below the 99 %. Runs only inside a
// loopback-only network namespace (it moves itself into one, or refuses).

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FrameFileCheck.h"
#include "LoopbackNamespace.h"
#include "ProcessFigures.h"
#include "Processes.h"
#include "SimCameraLoad.h"
#include "TestNetwork.h"
#include "tevralog/TevraLog.h"

namespace {

using tevratest::Clock;

constexpr int kSimFramesPerSecond = 30;
constexpr auto kRestartEvery = std::chrono::seconds(60);
// The first restart comes before the figures of the first minute are taken:
// what a first reconnect sets up once and keeps (the camera library's release
// thread, started on first use) is then part of the baseline.
constexpr auto kFirstRestart = std::chrono::seconds(25);
// Long enough for the loss to show before the camera is back, as when a
// camera is unplugged and plugged in again.
constexpr auto kRestartPause = std::chrono::seconds(5);
constexpr double kResumeLimitSeconds = 5;
constexpr long kMemoryGrowthLimitKiB = 1024;
// AddressSanitizer holds freed memory back in its quarantine (256 MiB by
// default), so resident memory grows without a leak there: it is printed, and
// judged only in builds without it. Its leak check runs at each exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryJudged = false;
#else
constexpr bool kMemoryJudged = true;
#endif
// The share of the asked frames that must be delivered, whole and right.
constexpr double kDeliveredShare = 0.99;
// A simulated camera's frames due by the clock are printed, not judged to the
// frame: a fetch that comes late restarts the camera's frame clock (as a camera
// drops what no one collects), as a busy machine does. Only a stream that
// stalls (under half of them) fails.
constexpr double kSimStallShare = 0.5;
constexpr const char* kGigESerial = "SOAK-GIGE";
constexpr const char* kLossPerThousand = "10";  // 1 %
constexpr const char* kLossFraction = "0.01";

struct Arguments {
    double minutes = 30;
    std::string tevracam;
    std::string camsim;      // tevra-camsim; empty: Aravis's simulator
    std::string camsimXml;   // the camera description tevra-camsim serves
    std::string camsimSeed;  // its starting values (size, format, rate)
    std::string work = "/tmp/tevra-soak";
};

bool parseArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--minutes") {
            arguments.minutes = std::atof(value.c_str());
        } else if (name == "--tevracam") {
            arguments.tevracam = value;
        } else if (name == "--camsim") {
            arguments.camsim = value;
        } else if (name == "--camsim-xml") {
            arguments.camsimXml = value;
        } else if (name == "--camsim-seed") {
            arguments.camsimSeed = value;
        } else if (name == "--work") {
            arguments.work = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && arguments.minutes > 0 && !arguments.tevracam.empty();
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The GigE camera: tevra-camsim when built, else Aravis's simulator.
class GigECamera {
public:
    explicit GigECamera(const Arguments& arguments) : args(arguments) {}

    std::string name() const { return useCamsim() ? "tevra-camsim" : std::string(tevratest::kFakeCameraProgram); }
    tevratest::FramePattern pattern() const {
        return useCamsim() ? tevratest::FramePattern::Mono8 : tevratest::FramePattern::AravisRamp;
    }
    // Aravis's simulator does not answer packet resend requests, so a frame
    // that lost a packet is lost; tevra-camsim resends.
    bool resends() const { return useCamsim(); }

    bool start(std::string& problem) {
        if (useCamsim()) {
            std::vector<std::string> command{args.camsim,   "--gige",      "127.0.0.1",
                                             "--serial",    kGigESerial,   "--loss",
                                             kLossFraction, "--loss-seed", std::to_string(++starts)};
            if (!args.camsimSeed.empty()) command.insert(command.end(), {"--seed", args.camsimSeed});
            command.push_back(args.camsimXml);
            const bool started = process.start(command, tevratest::capturingBoth());
            if (started && process.waitForLine("ready", std::chrono::seconds(10))) return true;
        } else {
            const bool started = process.start(
                {tevratest::kFakeCameraProgram, "-i", "127.0.0.1", "-s", kGigESerial, "-r", kLossPerThousand},
                tevratest::capturingBoth());
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (started && Clock::now() < deadline) {
                if (tevratest::cameraAnswers(100)) return true;
            }
        }
        problem = name() + " did not start: " + (process.error().empty() ? "no answer" : process.error());
        process.kill();
        return false;
    }
    void kill() { process.kill(); }

private:
    bool useCamsim() const { return !args.camsim.empty(); }
    const Arguments& args;
    tevratest::ChildProcess process;
    unsigned starts = 0;
};

struct Restart {
    Clock::time_point killedAt;
    Clock::time_point restartedAt;
};

// The library's own lines in this process (the simulated cameras): none is
// expected.
std::mutex libraryLinesMutex;
std::vector<std::string> libraryLines;

constexpr const char* kNoImage = "no image: ";

// A fetch's status that means a frame was lost (incomplete, packets missing,
// none within the time-out), not a call that went wrong.
bool isFrameLoss(const std::string& cause) {
    for (const char* lost : {"0x80000030", "0x80000031", "0x80000012", "CAM_E_FRAME_INCOMPLETE",
                             "CAM_E_FRAME_MISSING_PACKETS", "CAM_E_TIMEOUT"}) {
        if (cause.find(lost) != std::string::npos) return true;
    }
    return false;
}

// The camera library's lines about frames it discarded: one for the first of
// each kind, with its cause, and one with the count when the stream stops.
bool isDiscardLine(const std::string& text) {
    return text.find("discarded: ") != std::string::npos ||
           text.find("frames were discarded on this stream") != std::string::npos;
}

// tevracam's stderr lines, sorted as they arrive: the lost and back lines;
// its lines about frames it dropped for slow encoders; lines between a kill
// and the camera's return (frames that time out before
// the loss shows, the camera library's line about the loss); frames lost
// outside a restart, counted by cause; the library's lines about them; and
// anything else, unexpected (a failed call that is not loss among them).
class LineSorter {
public:
    LineSorter() {
        restarts.reserve(4096);  // no growth in the middle of a run
    }

    void killed(Clock::time_point at) {
        std::lock_guard<std::mutex> lock(mutex);
        restarts.push_back({at, Clock::time_point::max()});
    }
    void restarted(Clock::time_point at) {
        std::lock_guard<std::mutex> lock(mutex);
        restarts.back().restartedAt = at;
    }

    void sort(const tevratest::OutputLine& line) {
        const std::string& text = line.text;
        std::lock_guard<std::mutex> lock(mutex);
        if (text.find("lost, waiting for it to be listed again") != std::string::npos) {
            ++lost;
            return;
        }
        if (text.find(" back after ") != std::string::npos) {
            ++back;
            return;
        }
        // tevracam's encoders fell behind the camera (a loaded machine): the
        // frames it dropped are counted in its summary and judged with the
        // delivered share.
        if (text.find(" places in the queue are taken") != std::string::npos) {
            ++dropLines;
            return;
        }
        const bool duringRestart = std::any_of(restarts.begin(), restarts.end(), [&](const Restart& r) {
            return line.at >= r.killedAt &&
                   (r.restartedAt == Clock::time_point::max() || line.at <= r.restartedAt + kWindowAfterRestart);
        });
        const auto noImage = text.find(kNoImage);
        std::string cause = noImage == std::string::npos ? "" : text.substr(noImage + std::strlen(kNoImage));
        cause = cause.substr(0, cause.find("; fetching it again"));  // tevracam fetches a lost frame again
        if (duringRestart) {
            ++inRestart;
        } else if (!cause.empty() && isFrameLoss(cause)) {
            ++lostFrames;
            ++lostByCause[cause];
        } else if (isDiscardLine(text)) {
            if (discardLines.size() < 10) discardLines.push_back(text);
        } else if (++unexpected <= 10) {
            firstUnexpected.push_back(text);
        }
    }

    // After the run.
    std::vector<Restart> restarts;
    int lost = 0;
    int back = 0;
    int inRestart = 0;
    int dropLines = 0;
    std::uint64_t lostFrames = 0;  // fetches outside a restart that brought no frame
    std::map<std::string, std::uint64_t> lostByCause;
    std::vector<std::string> discardLines;
    int unexpected = 0;
    std::vector<std::string> firstUnexpected;
    std::mutex mutex;

private:
    static constexpr auto kWindowAfterRestart = std::chrono::seconds(6);
};

// "<serial>: G frames grabbed, W written, D dropped, F failed, in ...": the
// frames tevracam grabbed but did not write (its queue full), or 0.
std::uint64_t droppedFrames(const std::string& summary) {
    const auto colon = summary.find(": ");
    unsigned long long grabbed = 0, written = 0, dropped = 0;
    if (colon == std::string::npos ||
        std::sscanf(summary.c_str() + colon + 2, "%llu frames grabbed, %llu written, %llu dropped", &grabbed, &written,
                    &dropped) != 3) {
        return 0;
    }
    return dropped;
}

std::string summaryLine(const std::vector<tevratest::OutputLine>& lines, const std::string& contains) {
    for (const auto& line : lines) {
        if (!line.fromStderr && line.text.find(contains) != std::string::npos) return line.text;
    }
    return "(none)";
}

int run(const Arguments& args) {
    const auto totalTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(args.minutes * 60));
    const auto firstMinute = std::chrono::seconds(std::min(60, static_cast<int>(args.minutes * 60) / 2));

    std::vector<tevratest::SimCameraSetup> simCameras{{"SOAK-SIM-1", 640, 480, false},
                                                      {"SOAK-SIM-2", 640, 480, true},
                                                      {"SOAK-SIM-3", 320, 240, false},
                                                      {"SOAK-SIM-4", 320, 240, true}};
    tevratest::chooseProvider(tevratest::Provider::Sim);  // this process: the simulated cameras only
    setenv("TEVRA_SIM_CAMERAS", tevratest::simCameraList(simCameras, kSimFramesPerSecond).c_str(), 1);
    libraryLines.reserve(256);
    tevralog::setCallback([](tevralog::Level level, const char* line) {
        if (level == tevralog::Level::Debug) return;
        std::lock_guard<std::mutex> lock(libraryLinesMutex);
        if (libraryLines.size() < 256) libraryLines.emplace_back(line);
    });

    std::error_code error;
    const std::filesystem::path frames = std::filesystem::path(args.work) / "frames";
    std::filesystem::remove_all(frames, error);
    std::filesystem::create_directories(frames, error);
    if (error) {
        std::fprintf(stderr, "soak: cannot create %s: %s\n", frames.c_str(), error.message().c_str());
        return 2;
    }

    GigECamera gige(args);
    std::string problem;
    if (!gige.start(problem)) {
        std::fprintf(stderr, "soak: %s\n", problem.c_str());
        return 2;
    }
    LineSorter sorter;
    tevratest::ChildProcess tevracam;
    tevracam.onStderrLine([&sorter](const tevratest::OutputLine& line) { sorter.sort(line); });
    if (!tevracam.start(
            {args.tevracam, "grab", "-s", kGigESerial, "--reconnect", "--trigger", "free", "--format", "mono8", "-n",
             "18446744073709551615", "-o", frames.string(), "--file-format", "pgm", "-j", "2"},
            tevratest::capturingBoth({"TEVRA_PROVIDERS=aravis"}))) {
        std::fprintf(stderr, "soak: %s\n", tevracam.error().c_str());
        return 2;
    }
    tevratest::FrameFileCheck frameCheck(frames, gige.pattern());
    frameCheck.start();
    tevratest::SimCameraLoad load(simCameras);
    if (!load.start()) {
        std::fprintf(stderr, "soak: %s\n", load.problem().c_str());
        return 2;
    }
    std::printf(
        "soak: %.4g min: %zu simulated cameras at %d frames/s in this process (pid %d); %s camera %s "
        "(1 %% of stream packets lost) recorded by tevracam grab --reconnect (pid %d), restarted every "
        "%lld s\n",
        args.minutes, simCameras.size(), kSimFramesPerSecond, static_cast<int>(::getpid()), gige.name().c_str(),
        kGigESerial, static_cast<int>(tevracam.pid()), static_cast<long long>(kRestartEvery.count()));
    std::fflush(stdout);

    const auto begin = Clock::now();
    const auto end = begin + totalTime;
    tevratest::ProcessFigures selfAtMinute;
    tevratest::ProcessFigures tevracamAtMinute;
    bool minuteTaken = false;
    std::size_t restartCount = 0;
    Clock::time_point lastKill;
    auto nextRestart = begin + kFirstRestart;
    auto nextReport = begin + std::chrono::seconds(60);
    bool simulatorUp = true;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto now = Clock::now();
        if (!minuteTaken && now >= begin + firstMinute) {
            selfAtMinute = tevratest::steadyFigures(::getpid());
            tevracamAtMinute = tevratest::steadyFigures(tevracam.pid());
            minuteTaken = true;
        }
        // A restart only where frames can still resume and settle before the end.
        if (simulatorUp && now >= nextRestart && nextRestart + kRestartPause + std::chrono::seconds(20) < end) {
            gige.kill();
            sorter.killed(now);
            lastKill = now;
            ++restartCount;
            simulatorUp = false;
        }
        if (!simulatorUp && now >= lastKill + kRestartPause) {
            if (!gige.start(problem)) {
                std::fprintf(stderr, "soak: %s\n", problem.c_str());
                break;
            }
            frameCheck.markRestart();
            sorter.restarted(Clock::now());
            simulatorUp = true;
            nextRestart += kRestartEvery;
        }
        if (now >= nextReport) {
            std::printf("soak: minute %.0f: this process %s; tevracam %s; %zu restarts\n",
                        secondsBetween(begin, now) / 60,
                        tevratest::figuresText(tevratest::processFigures(::getpid())).c_str(),
                        tevratest::figuresText(tevratest::processFigures(tevracam.pid())).c_str(), restartCount);
            std::fflush(stdout);
            nextReport += std::chrono::seconds(60);
        }
    }
    const tevratest::ProcessFigures selfAtEnd = tevratest::steadyFigures(::getpid());
    const tevratest::ProcessFigures tevracamAtEnd = tevratest::steadyFigures(tevracam.pid());
    tevracam.signal(SIGINT);
    const int tevracamExit = tevracam.wait();
    load.stop();
    frameCheck.stop();
    gige.kill();
    const auto allLines = tevracam.lines();

    // --- the figures, and what fails ---
    std::vector<std::string> failures;
    auto figuresCompare = [&](const char* who, const tevratest::ProcessFigures& atMinute,
                              const tevratest::ProcessFigures& atEnd) {
        const long growth = atEnd.residentKiB - atMinute.residentKiB;
        std::printf("soak: %s: after minute 1: %s; at the end: %s; resident growth %+ld KiB\n", who,
                    tevratest::figuresText(atMinute).c_str(), tevratest::figuresText(atEnd).c_str(), growth);
        if (!atMinute.valid() || !atEnd.valid()) {
            failures.push_back(std::string(who) + ": figures could not be read");
            return;
        }
        if (kMemoryJudged && growth > kMemoryGrowthLimitKiB)
            failures.push_back(std::string(who) + ": resident memory grew by more than 1 MiB");
        if (atEnd.descriptors != atMinute.descriptors)
            failures.push_back(std::string(who) + ": open descriptors changed");
        if (atEnd.threads != atMinute.threads) failures.push_back(std::string(who) + ": threads changed");
    };
    if (!kMemoryJudged) std::printf("soak: AddressSanitizer build: resident memory growth is not judged\n");
    figuresCompare("this process", selfAtMinute, selfAtEnd);
    figuresCompare("tevracam", tevracamAtMinute, tevracamAtEnd);

    const auto simCounts = load.counts();
    for (std::size_t i = 0; i < simCounts.size(); ++i) {
        const auto& c = simCounts[i];
        const double due = c.grabbingSeconds * kSimFramesPerSecond;
        std::printf("soak: %s (%dx%d %s): %" PRIu64 " frames pattern-checked (%.2f/s), %" PRIu64 " wrong, %" PRIu64
                    " fetches failed, %.0f due by the clock\n",
                    simCameras[i].serial.c_str(), simCameras[i].width, simCameras[i].height,
                    simCameras[i].colour ? "RGB8" : "Mono8", c.frames,
                    c.grabbingSeconds > 0 ? static_cast<double>(c.frames) / c.grabbingSeconds : 0.0, c.wrong, c.failed,
                    due);
        // Every fetch asks for a frame; a simulated camera loses none, so any
        // failed one is a failed call.
        if (c.wrong != 0 || c.failed != 0) {
            failures.push_back(simCameras[i].serial + ": " + c.firstProblem);
        } else if (static_cast<double>(c.frames) < kSimStallShare * due) {
            failures.push_back(simCameras[i].serial + ": the stream stalled (under half the frames of its rate)");
        }
    }

    const auto fileCounts = frameCheck.counts();
    std::printf("soak: %s: %" PRIu64 " frame files pattern-checked, %" PRIu64 " wrong%s%s\n", kGigESerial,
                fileCounts.checked, fileCounts.wrong,
                fileCounts.firstProblem.empty() ? "" : "; first: ", fileCounts.firstProblem.c_str());
    if (fileCounts.wrong != 0) failures.push_back(std::string(kGigESerial) + ": a written frame is wrong");
    if (fileCounts.checked == 0) failures.push_back(std::string(kGigESerial) + ": no frame was written");

    const auto resumes = frameCheck.resumeSeconds();
    std::string resumeText;
    double longest = 0;
    for (double seconds : resumes) {
        char text[16];
        std::snprintf(text, sizeof text, seconds < 0 ? " never" : " %.1f", seconds);
        resumeText += text;
        if (seconds < 0 || seconds > kResumeLimitSeconds) {
            failures.push_back("frames did not resume within 5 s of a restart");
        }
        longest = std::max(longest, seconds);
    }
    std::printf("soak: %zu restarts; frames resumed, seconds after each restart:%s (longest %.1f)\n", restartCount,
                resumeText.empty() ? " -" : resumeText.c_str(), longest);

    std::lock_guard<std::mutex> sorted(sorter.mutex);
    int unexpected = sorter.unexpected;
    for (const auto& text : sorter.firstUnexpected)
        std::printf("soak: unexpected line from tevracam: %s\n", text.c_str());
    {
        std::lock_guard<std::mutex> lock(libraryLinesMutex);
        for (const auto& line : libraryLines) {
            if (++unexpected <= 20) std::printf("soak: unexpected library line in this process: %s\n", line.c_str());
        }
    }
    std::printf(
        "soak: tevracam: %d lost lines, %d back lines, %d lines during the restarts, %d lines about frames it "
        "dropped, %d other lines; exit %d\n",
        sorter.lost, sorter.back, sorter.inRestart, sorter.dropLines, unexpected, tevracamExit);
    const std::string grabSummary = summaryLine(allLines, "frames grabbed");
    std::printf("soak: tevracam said: %s\nsoak: tevracam said: %s\n", grabSummary.c_str(),
                summaryLine(allLines, "frames missed while").c_str());

    // The frames asked: each fetch that brought a frame (written and checked,
    // or dropped by tevracam) or lost one outside a restart. While the camera
    // is away nothing can come; those fetches are judged by the resume time.
    const std::uint64_t dropped = droppedFrames(grabSummary);
    const std::uint64_t asked = fileCounts.checked + fileCounts.wrong + dropped + sorter.lostFrames;
    const double delivered = asked == 0 ? 0 : static_cast<double>(fileCounts.checked) / static_cast<double>(asked);
    std::printf("soak: %s: %" PRIu64 " frames asked, %" PRIu64 " delivered (%.2f %%, at least 99 %% needed), %" PRIu64
                " dropped by tevracam, %" PRIu64 " lost outside the restarts\n",
                kGigESerial, asked, fileCounts.checked, 100 * delivered, dropped, sorter.lostFrames);
    for (const auto& [cause, count] : sorter.lostByCause)
        std::printf("soak: %s: %" PRIu64 " frames lost: %s\n", kGigESerial, count, cause.c_str());
    for (const auto& text : sorter.discardLines) std::printf("soak: camera library said: %s\n", text.c_str());
    // Aravis's simulator does not answer resend requests, so a frame that
    // lost a packet is lost for good: the share is judged only where lost
    // packets are sent again.
    if (!gige.resends()) {
        std::printf("soak: %s does not resend: the delivered share is not judged\n", gige.name().c_str());
    } else if (delivered < kDeliveredShare) {
        failures.push_back(std::string(kGigESerial) + ": fewer than 99 % of the asked frames delivered");
    }
    // Interrupted, as the end of the run asks: 130. Anything else (a crash, a
    // sanitizer's report) fails.
    if (tevracamExit != 130) failures.push_back("tevracam did not end as an interrupted run (exit 130)");
    if (unexpected != 0) failures.push_back("lines other than the expected lost and back lines");
    if (sorter.lost != static_cast<int>(restartCount) || sorter.back != static_cast<int>(restartCount)) {
        failures.push_back("not one lost and one back line per restart");
    }

    for (const auto& failure : failures) std::printf("soak: FAILED: %s\n", failure.c_str());
    std::printf("soak: %s\n", failures.empty() ? "passed" : "failed");
    std::fflush(stdout);
    tevralog::setCallback(nullptr);
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(
            stderr,
            "usage: tevra-soak --tevracam PATH [--minutes M] [--camsim PATH --camsim-xml FILE [--camsim-seed FILE]] "
            "[--work DIR]\n");
        return 2;
    }
    if (const std::string problem = tevratest::enterLoopbackNetwork(tevratest::Provider::Sim); !problem.empty()) {
        std::fprintf(stderr, "soak: %s: not run\n", problem.c_str());
        return 2;
    }
    if (tevratest::networkInterfaces() != "lo") {
        std::fprintf(stderr, "soak: interfaces %s besides loopback: not run\n", tevratest::networkInterfaces().c_str());
        return 2;
    }
    return run(arguments);
}
