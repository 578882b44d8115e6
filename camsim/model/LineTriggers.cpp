#include "LineTriggers.h"

#include <algorithm>

namespace camsim {

namespace {

bool validLine(int line) { return line >= 0 && line < kIoLines; }

// Whether the change from `before` to `after` fires a trigger of `activation`;
// a level trigger fires when its level begins.
bool fires(Activation activation, bool before, bool after) {
    switch (activation) {
        case Activation::RisingEdge:
        case Activation::LevelHigh: return !before && after;
        case Activation::FallingEdge:
        case Activation::LevelLow: return before && !after;
        case Activation::AnyEdge: return before != after;
    }
    return false;
}

bool isLevel(Activation activation) {
    return activation == Activation::LevelHigh || activation == Activation::LevelLow;
}

}  // namespace

void LineTriggers::schedule(int line, bool high, IoClock::time_point at) {
    if (validLine(line)) scheduled.emplace(at, std::make_pair(line, high));
}

void LineTriggers::start(IoClock::time_point now) {
    advance(now, false);
    acquisitionOpen = !config.acquisitionStart.on;
    burstLeft = 0;
    framesDue.clear();
    busyUntil = now;
    levelRunning = false;
    // A level trigger whose level holds already runs from the start.
    if (frameStartOnLine() && isLevel(config.frameStart.activation) && levelActive(config.frameStart) &&
        acquisitionOpen) {
        levelRunning = true;
        nextLevelFrame = now + config.frameStart.delay + config.exposure;
    }
}

void LineTriggers::stop() {
    framesDue.clear();
    levelRunning = false;
}

void LineTriggers::advance(IoClock::time_point now, bool acquiring) {
    while (!scheduled.empty() && scheduled.begin()->first <= now) {
        const auto [at, change] = *scheduled.begin();
        scheduled.erase(scheduled.begin());
        apply(change.first, change.second, at, acquiring);
    }
}

bool LineTriggers::signal(int line) const { return levels[line] != config.lines[line].inverted; }

bool LineTriggers::levelActive(const TriggerConfig& trigger) const {
    if (!validLine(trigger.line)) return false;
    const bool high = signal(trigger.line);
    return trigger.activation == Activation::LevelHigh ? high : !high;
}

void LineTriggers::apply(int line, bool high, IoClock::time_point at, bool acquiring) {
    const LineConfig& lineConfig = config.lines[line];
    if (lineConfig.output) return;  // an output is driven by the camera, not from outside
    const bool before = signal(line);
    levels[line] = high;
    const bool after = signal(line);
    if (!acquiring || before == after) return;

    const TriggerConfig& acquisition = config.acquisitionStart;
    if (acquisition.on && acquisition.line == line && fires(acquisition.activation, before, after)) {
        acquisitionOpen = true;
    }
    const TriggerConfig& burst = config.burstStart;
    if (acquisitionOpen && burst.on && burst.line == line && fires(burst.activation, before, after)) {
        burstLeft += std::max<std::int64_t>(config.burstFrames, 1);
    }
    const TriggerConfig& frame = config.frameStart;
    if (!(frame.on && frame.line == line)) return;
    if (isLevel(frame.activation)) {
        levelRunning = acquisitionOpen && levelActive(frame);
        if (levelRunning) nextLevelFrame = std::max(at + frame.delay, busyUntil) + config.exposure;
        return;
    }
    if (fires(frame.activation, before, after)) fireFrame(at + frame.delay);
}

void LineTriggers::fireFrame(IoClock::time_point at) {
    ++counts.triggers;
    const bool gated = !acquisitionOpen || (config.burstStart.on && burstLeft <= 0);
    if (gated || at < busyUntil) {
        ++counts.missed;
        return;
    }
    if (config.burstStart.on) --burstLeft;
    exposureStart = at;
    exposureEnd = at + config.exposure;
    busyUntil = exposureEnd + (config.overlap == Overlap::Off ? kReadOut : IoClock::duration{});
    framesDue.push_back(exposureEnd);
}

bool LineTriggers::freeRunOpen(bool take) {
    if (!acquisitionOpen) return false;
    if (!config.burstStart.on) return true;
    if (burstLeft <= 0) return false;
    if (take) --burstLeft;
    return true;
}

bool LineTriggers::takeDueFrame(IoClock::time_point now, IoClock::time_point& stamp) {
    if (!framesDue.empty() && framesDue.front() <= now) {
        stamp = framesDue.front();
        framesDue.pop_front();
        return true;
    }
    if (levelRunning && nextLevelFrame <= now) {
        stamp = nextLevelFrame;
        exposureStart = nextLevelFrame - config.exposure;
        exposureEnd = nextLevelFrame;
        busyUntil = nextLevelFrame + kReadOut;
        nextLevelFrame += std::max(config.period, config.exposure + kReadOut);
        return true;
    }
    return false;
}

IoClock::time_point LineTriggers::nextWake() const {
    IoClock::time_point wake = IoClock::time_point::max();
    if (!scheduled.empty()) wake = std::min(wake, scheduled.begin()->first);
    if (!framesDue.empty()) wake = std::min(wake, framesDue.front());
    if (levelRunning) wake = std::min(wake, nextLevelFrame);
    return wake;
}

bool LineTriggers::lineStatus(int line, IoClock::time_point now, bool acquiring) const {
    if (!validLine(line)) return false;
    const LineConfig& lineConfig = config.lines[line];
    if (!lineConfig.output) return signal(line);
    bool level = false;
    switch (lineConfig.source) {
        case LineSource::None: level = false; break;
        case LineSource::ExposureActive: level = acquiring && now >= exposureStart && now < exposureEnd; break;
        case LineSource::FrameTriggerWait: level = acquiring && frameStartOnLine() && now >= busyUntil; break;
        case LineSource::UserOutput: level = lineConfig.userOutputValue; break;
    }
    return level != lineConfig.inverted;
}

std::uint64_t LineTriggers::lineStatusAll(IoClock::time_point now, bool acquiring) const {
    std::uint64_t bits = 0;
    for (int line = 0; line < kIoLines; ++line) {
        if (config.lines[line].present && lineStatus(line, now, acquiring)) bits |= std::uint64_t{1} << line;
    }
    return bits;
}

}  // namespace camsim
