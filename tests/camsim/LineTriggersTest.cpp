// The trigger logic of the camera's input lines on its own: level changes at
// chosen instants in, frames (stamped at their end of exposure) and missed
// triggers out. Each case names what a real camera does with that setting.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "LineTriggers.h"

namespace {

using camsim::Activation;
using camsim::IoClock;
using camsim::IoConfig;
using camsim::LineTriggers;
using camsim::Overlap;
using std::chrono::microseconds;

constexpr int kFrameLine = 0;
constexpr int kGateLine = 1;

struct Change {
    int line;
    bool high;
    long atUs;  // since acquisition start; negative: before it
};

struct Case {
    const char* name;
    Activation activation;
    long delayUs;
    long exposureUs;
    std::vector<Change> changes;
    std::vector<long> expectedStampsUs;
    unsigned expectedMissed;
    void (*adjust)(IoConfig&);  // further settings, or null
};

std::vector<Change> pulse(int line, long atUs, long widthUs) {
    return {{line, true, atUs}, {line, false, atUs + widthUs}};
}

std::vector<Change> join(std::vector<std::vector<Change>> parts) {
    std::vector<Change> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void noAdjust(IoConfig&) {}

const Case kCases[] = {
    {"RisingEdgeFiresWhenTheLineGoesHigh",
     Activation::RisingEdge,
     0,
     1000,
     pulse(kFrameLine, 0, 10000),
     {1000},
     0,
     noAdjust},
    {"FallingEdgeFiresWhenTheLineGoesLow",
     Activation::FallingEdge,
     0,
     1000,
     pulse(kFrameLine, 0, 10000),
     {11000},
     0,
     noAdjust},
    {"AnyEdgeFiresOnBoth", Activation::AnyEdge, 0, 1000, pulse(kFrameLine, 0, 10000), {1000, 11000}, 0, noAdjust},
    {"LevelHighMakesFramesWhileHigh",
     Activation::LevelHigh,
     0,
     1000,
     pulse(kFrameLine, 0, 10000),
     {1000, 3000, 5000, 7000, 9000},
     0,
     noAdjust},
    {"LevelLowMakesFramesWhileLow",
     Activation::LevelLow,
     0,
     1000,
     {{kFrameLine, true, -5000}, {kFrameLine, false, 0}, {kFrameLine, true, 10000}},
     {1000, 3000, 5000, 7000, 9000},
     0,
     noAdjust},
    {"DelayAndExposureLateTheStamp",
     Activation::RisingEdge,
     3000,
     2500,
     pulse(kFrameLine, 1000, 100),
     {6500},
     0,
     noAdjust},
    {"InverterTurnsTheEdgeAround",
     Activation::RisingEdge,
     0,
     1000,
     pulse(kFrameLine, 0, 10000),
     {11000},
     0,
     [](IoConfig& config) { config.lines[kFrameLine].inverted = true; }},
    {"AnOutputLineIgnoresOutsideLevels",
     Activation::RisingEdge,
     0,
     1000,
     pulse(kFrameLine, 0, 10000),
     {},
     0,
     [](IoConfig& config) { config.lines[kFrameLine].output = true; }},
    {"PulsesWhileExposingAreMissed",
     Activation::RisingEdge,
     0,
     5000,
     join({pulse(kFrameLine, 0, 100), pulse(kFrameLine, 2000, 100), pulse(kFrameLine, 4000, 100),
           pulse(kFrameLine, 6000, 100)}),
     {5000, 11000},
     2,
     noAdjust},
    {"ReadOutIsBusyWithoutOverlap",
     Activation::RisingEdge,
     0,
     5000,
     join({pulse(kFrameLine, 0, 100), pulse(kFrameLine, 5200, 100)}),
     {5000},
     1,
     noAdjust},
    {"ReadOutOverlapTakesAPulseDuringReadOut",
     Activation::RisingEdge,
     0,
     5000,
     join({pulse(kFrameLine, 0, 100), pulse(kFrameLine, 5200, 100)}),
     {5000, 10200},
     0,
     [](IoConfig& config) { config.overlap = Overlap::ReadOut; }},
    {"AcquisitionStartTriggerHoldsFramesUntilItFires",
     Activation::RisingEdge,
     0,
     1000,
     join({pulse(kFrameLine, 0, 100), pulse(kGateLine, 5000, 100), pulse(kFrameLine, 10000, 100)}),
     {11000},
     1,
     [](IoConfig& config) {
         config.acquisitionStart.present = config.acquisitionStart.on = true;
         config.acquisitionStart.line = kGateLine;
     }},
    {"BurstStartAllowsItsFrameCount",
     Activation::RisingEdge,
     0,
     1000,
     join({pulse(kFrameLine, 0, 100), pulse(kGateLine, 2000, 100), pulse(kFrameLine, 5000, 100),
           pulse(kFrameLine, 10000, 100), pulse(kFrameLine, 15000, 100)}),
     {6000, 11000},
     2,
     [](IoConfig& config) {
         config.burstStart.present = config.burstStart.on = true;
         config.burstStart.line = kGateLine;
         config.burstFrames = 2;
     }},
};

class LineTriggersTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineTriggersTest, FramesAndMissedTriggersAsNamed) {
    const Case& c = GetParam();
    IoConfig config;
    config.frameStart.present = config.frameStart.on = true;
    config.frameStart.line = kFrameLine;
    config.frameStart.activation = c.activation;
    config.frameStart.delay = microseconds(c.delayUs);
    config.exposure = microseconds(c.exposureUs);
    config.period = microseconds(2000);
    config.lines[kFrameLine].present = config.lines[kGateLine].present = true;
    c.adjust(config);

    LineTriggers triggers;
    triggers.configure(config);
    const IoClock::time_point start = IoClock::now();
    for (const Change& change : c.changes)
        if (change.atUs < 0) triggers.schedule(change.line, change.high, start + microseconds(change.atUs));
    triggers.start(start);
    for (const Change& change : c.changes)
        if (change.atUs >= 0) triggers.schedule(change.line, change.high, start + microseconds(change.atUs));

    // Time walks on in steps finer than any of the cases' intervals.
    std::vector<long> stamps;
    for (long now = 0; now <= 40000; now += 50) {
        const auto at = start + microseconds(now);
        triggers.advance(at, true);
        IoClock::time_point stamp;
        while (triggers.takeDueFrame(at, stamp))
            stamps.push_back(std::chrono::duration_cast<microseconds>(stamp - start).count());
    }
    EXPECT_EQ(stamps, c.expectedStampsUs);
    EXPECT_EQ(triggers.counters().missed, c.expectedMissed);
    EXPECT_EQ(triggers.nextWake(), IoClock::time_point::max()) << "nothing left pending";
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTriggersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& named) { return std::string(named.param.name); });

TEST(LineTriggersStatus, InputsShowTheirLevelOutputsTheirSource) {
    IoConfig config;
    config.lines[0].present = config.lines[1].present = config.lines[2].present = true;
    config.lines[1].inverted = true;
    config.lines[2].output = true;
    config.lines[2].source = camsim::LineSource::UserOutput;
    config.lines[2].userOutputValue = true;
    LineTriggers triggers;
    triggers.configure(config);
    const IoClock::time_point now = IoClock::now();
    triggers.schedule(0, true, now);
    triggers.advance(now, false);
    EXPECT_TRUE(triggers.lineStatus(0, now, false));
    EXPECT_TRUE(triggers.lineStatus(1, now, false)) << "an inverted low input reads high";
    EXPECT_TRUE(triggers.lineStatus(2, now, false)) << "an output shows its user output";
    EXPECT_EQ(triggers.lineStatusAll(now, false), 0b111u);
}

}  // namespace
