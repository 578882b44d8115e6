// Real cameras' selectors, on simulated cameras that have them, through the
// camera object: the trigger features reach the frame-start trigger whatever
// another program left selected or switched on, the gain reaches GainSelector
// All, and a software trigger that the camera offers only under the right mode
// and source works once the host has set them.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "CameraFixture.h"

namespace {

class SelectorConventions : public CameraTest {
protected:
    void giveSelectors(const camtest::SimSelectors& selectors) {
        ASSERT_EQ(camtest::setSimSelectors(GIGE_SERIAL, selectors), CAM_OK);
    }

    // What another program leaves: `trigger` on, from Software.
    void leaveTriggerOn(const std::string& trigger) {
        ASSERT_EQ(camtest::setSimEnumEntry(GIGE_SERIAL, "TriggerSelector", trigger), CAM_OK);
        ASSERT_EQ(camtest::setSimEnumEntry(GIGE_SERIAL, "TriggerMode", "On"), CAM_OK);
        ASSERT_EQ(camtest::setSimEnumEntry(GIGE_SERIAL, "TriggerSource", "Software"), CAM_OK);
    }

    std::string entry(const char* feature) {
        std::string held;
        EXPECT_EQ(camtest::simEnumEntry(GIGE_SERIAL, feature, held), CAM_OK) << feature;
        return held;
    }

    // The mode of `trigger`, read by selecting it as another program would.
    std::string modeOf(const std::string& trigger) {
        EXPECT_EQ(camtest::setSimEnumEntry(GIGE_SERIAL, "TriggerSelector", trigger), CAM_OK);
        return entry("TriggerMode");
    }

    // The debug lines that name what TriggerSelector addresses.
    std::vector<std::string> selectorLines() {
        std::vector<std::string> lines;
        for (const auto& line : log->messages(tevralog::Level::Debug)) {
            if (line.find("TriggerSelector") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(SelectorConventions, OneSoftwareTriggerGivesOneFrameWhateverAnotherProgramLeftOn) {
    struct Case {
        const char* what;
        std::vector<std::string> triggers;
        std::vector<std::string> leftOn;  // the last one stays selected
        const char* frameStart;           // the trigger the library addresses
    };
    const Case cases[] = {
        {"an AcquisitionStart trigger left on and selected",
         {"FrameStart", "AcquisitionStart"},
         {"AcquisitionStart"},
         "FrameStart"},
        {"a FrameBurstStart trigger left on beside FrameStart",
         {"AcquisitionStart", "FrameBurstStart", "FrameStart"},
         {"FrameBurstStart"},
         "FrameStart"},
        {"no FrameStart: FrameBurstStart starts the frames",
         {"AcquisitionStart", "FrameBurstStart"},
         {"AcquisitionStart"},
         "FrameBurstStart"},
        {"ExposureStart alone", {"ExposureActive", "ExposureStart"}, {"ExposureActive"}, "ExposureStart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera = TevraCamera::createInstance(HaiKang);
        camtest::SimSelectors selectors;
        selectors.triggers = c.triggers;
        giveSelectors(selectors);
        for (const auto& trigger : c.leftOn) leaveTriggerOn(trigger);
        log->clear();
        openGige();
        ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_SOFTWARE), TevraCamera::OK);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
        EXPECT_EQ(camera->grabImage(image), TevraCamera::TIMEOUT);  // no second frame
        EXPECT_EQ(camera->close(), TevraCamera::OK);

        EXPECT_EQ(entry("TriggerSelector"), c.frameStart);
        for (const auto& trigger : c.leftOn) EXPECT_EQ(modeOf(trigger), "Off") << trigger;
        EXPECT_EQ(modeOf(c.frameStart), "On");
        const auto lines = selectorLines();
        ASSERT_EQ(lines.size(), 1u);  // once per open
        EXPECT_NE(lines[0].find(std::string("'") + c.frameStart + "'"), std::string::npos) << lines[0];
    }
}

TEST_F(SelectorConventions, InitCameraAndFreeRunningAreNotHeldBackByAnAcquisitionStartTrigger) {
    camtest::SimSelectors selectors;
    selectors.triggers = {"AcquisitionStart", "FrameStart"};
    giveSelectors(selectors);
    leaveTriggerOn("AcquisitionStart");
    openGige();
    EXPECT_EQ(camera->initCamera(), TevraCamera::OK);  // trigger on, from Line0
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camtest::fireLineTrigger(GIGE_SERIAL, 0), CAM_OK);
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(camera->grabImage(image), TevraCamera::TIMEOUT);
    ASSERT_EQ(camera->stopGrabbing(), TevraCamera::OK);

    leaveTriggerOn("AcquisitionStart");
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);  // free-running at once
    EXPECT_EQ(modeOf("AcquisitionStart"), "Off");
}

TEST_F(SelectorConventions, TheSoftwareTriggerIsOfferedOnlyOnceModeAndSourceAreSet) {
    camtest::SimSelectors selectors;
    selectors.triggers = {"FrameStart"};
    selectors.softwareTriggerNeedsSoftwareSource = true;
    giveSelectors(selectors);
    openGige();
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK);
    struct Step {
        const char* what;
        int mode;    // -1: left as it is
        int source;  // -1: left as it is
        Status trigger;
    };
    const Step steps[] = {
        {"trigger off, source Line0", -1, -1, asStatus(CAM_E_NOT_WRITABLE)},
        {"trigger on, source Line0", TevraCamera::TRIGGER_MODE_ON, -1, asStatus(CAM_E_NOT_WRITABLE)},
        {"trigger on, source Software", -1, TevraCamera::TRIGGER_SOURCE_SOFTWARE, TevraCamera::OK},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.mode >= 0) {
            ASSERT_EQ(camera->setTriggerMode(step.mode), TevraCamera::OK);
        }
        if (step.source >= 0) {
            ASSERT_EQ(camera->setTriggerSource(step.source), TevraCamera::OK);
        }
        EXPECT_EQ(camera->triggerSoftware(), step.trigger);
    }
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
}

TEST_F(SelectorConventions, GainIsSetAndReadUnderAllElseAnalogAll) {
    struct Case {
        std::vector<std::string> gains;  // the first selected at power-on
        const char* addressed;
    };
    const Case cases[] = {
        {{"AnalogAll", "All", "DigitalAll"}, "All"},
        {{"DigitalAll", "AnalogAll"}, "AnalogAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addressed);
        camera = TevraCamera::createInstance(HaiKang);
        camtest::SimSelectors selectors;
        selectors.gains = c.gains;
        giveSelectors(selectors);
        openGige();
        ASSERT_EQ(camera->setGain(6.5f), TevraCamera::OK);
        EXPECT_EQ(entry("GainSelector"), c.addressed);
        // Another program moves the selector: the camera's first gain is untouched...
        ASSERT_EQ(camtest::setSimEnumEntry(GIGE_SERIAL, "GainSelector", c.gains.front()), CAM_OK);
        double other = -1;
        ASSERT_TRUE(camtest::simFeatureValue(GIGE_SERIAL, "Gain", other));
        EXPECT_EQ(other, 0.0);
        // ...and the library still reads the gain it set.
        EXPECT_EQ(camera->getGain(), 6.5f);
        EXPECT_EQ(entry("GainSelector"), c.addressed);
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

}  // namespace
