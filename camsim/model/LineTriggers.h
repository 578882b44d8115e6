#pragma once

// The camera's I/O lines and the triggers they fire: what a level change on an
// input line does to acquisition, as the trigger settings of the description
// say. It knows nothing of the description itself (IoSettings.h reads it), so
// that the behaviour can be tested on its own.
//
// - AcquisitionStart trigger on: no frame until it fires; then frames as the
//   other triggers say.
// - FrameBurstStart trigger on: each firing allows AcquisitionBurstFrameCount
//   frames (free-running, or one per frame-start trigger).
// - FrameStart trigger on a line: one frame per firing; the frame's exposure
//   starts TriggerDelay after the edge and the frame is stamped at its end. A
//   firing while the camera is still busy with the previous frame (exposure
//   and read-out; exposure alone when TriggerOverlap allows read-out overlap)
//   is missed, and counted.
// - LevelHigh / LevelLow: frames one after the other for as long as the level
//   holds.
// Not thread-safe: the camera model guards it.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>

namespace camsim {

using IoClock = std::chrono::steady_clock;

constexpr int kIoLines = 16;  // Line0 .. Line15

enum class Activation { RisingEdge, FallingEdge, AnyEdge, LevelHigh, LevelLow };
enum class Overlap { Off, ReadOut, PreviousFrame };
enum class LineSource { None, ExposureActive, FrameTriggerWait, UserOutput };

struct TriggerConfig {
    bool present = false;  // the description has this trigger
    bool on = false;
    int line = -1;  // the source's line number; -1 for Software or any other source
    Activation activation = Activation::RisingEdge;
    IoClock::duration delay{};
};

struct LineConfig {
    bool present = false;
    bool output = false;
    bool inverted = false;
    LineSource source = LineSource::None;
    bool userOutputValue = false;  // of the UserOutput that the line's source names
};

struct IoConfig {
    TriggerConfig acquisitionStart;
    TriggerConfig burstStart;
    TriggerConfig frameStart;
    std::int64_t burstFrames = 1;
    Overlap overlap = Overlap::Off;
    IoClock::duration exposure{};
    IoClock::duration period{};  // between frames of a level trigger or free-running
    std::array<LineConfig, kIoLines> lines{};
};

struct IoCounters {
    std::uint64_t triggers = 0;  // frame-start firings while acquiring
    std::uint64_t missed = 0;    // of those, the ones the camera could not take
};

class LineTriggers {
public:
    // Read-out after the exposure, during which a new frame cannot start
    // (unless TriggerOverlap says ReadOut or PreviousFrame).
    static constexpr IoClock::duration kReadOut = std::chrono::microseconds(500);

    void configure(const IoConfig& next) { config = next; }
    const IoConfig& configuration() const { return config; }

    // A level change of `line` (the electrical level, before the inverter) at
    // `at`, which may lie in the future; it takes effect once advance() passes it.
    void schedule(int line, bool high, IoClock::time_point at);

    // Acquisition starts or stops: the gates close, pending frames go.
    void start(IoClock::time_point now);
    void stop();

    // Applies every scheduled change up to `now`.
    void advance(IoClock::time_point now, bool acquiring);

    // True when line triggers drive the frames (the frame-start trigger is on
    // with a line as source).
    bool frameStartOnLine() const { return config.frameStart.on && config.frameStart.line >= 0; }
    // Free-running frames may flow now (no AcquisitionStart or burst gate
    // holds them); consumes a burst frame when `take`.
    bool freeRunOpen(bool take);
    // The next frame a line trigger asks for, if its end of exposure is due by
    // `now`: true with its time in `stamp`.
    bool takeDueFrame(IoClock::time_point now, IoClock::time_point& stamp);
    // When something happens next (a scheduled change, a frame due); max()
    // when nothing is pending.
    IoClock::time_point nextWake() const;

    // The line's level as the camera sees it now (after the inverter, or its
    // output source).
    bool lineStatus(int line, IoClock::time_point now, bool acquiring) const;
    std::uint64_t lineStatusAll(IoClock::time_point now, bool acquiring) const;

    IoCounters counters() const { return counts; }

private:
    void apply(int line, bool high, IoClock::time_point at, bool acquiring);
    void fireFrame(IoClock::time_point at);
    bool levelActive(const TriggerConfig& trigger) const;
    bool signal(int line) const;

    IoConfig config;
    std::array<bool, kIoLines> levels{};
    std::multimap<IoClock::time_point, std::pair<int, bool>> scheduled;
    bool acquisitionOpen = true;
    std::int64_t burstLeft = 0;
    std::deque<IoClock::time_point> framesDue;  // ends of exposure
    IoClock::time_point busyUntil{};
    IoClock::time_point exposureStart{};
    IoClock::time_point exposureEnd{};
    bool levelRunning = false;
    IoClock::time_point nextLevelFrame{};
    IoCounters counts;
};

}  // namespace camsim
