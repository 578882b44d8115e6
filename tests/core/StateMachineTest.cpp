// The camera object's state machine as one table: each operation in each
// state, with the exact status and the state it leaves.

#include <gtest/gtest.h>

#include <functional>

#include "CameraFixture.h"

namespace {

enum class State { Closed, Opened, Grabbing };

const char* name(State state) {
    switch (state) {
        case State::Closed: return "Closed";
        case State::Opened: return "Opened";
        case State::Grabbing: return "Grabbing";
    }
    return "?";
}

struct Transition {
    State from;
    const char* operation;
    Status expected;
    State to;
};

}  // namespace

class StateMachineTest : public CameraTest {
protected:
    void enter(State state) {
        if (state == State::Closed) return;
        ASSERT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
        if (state == State::Grabbing) {
            ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        }
    }

    // Observed without changing anything: the library's counters tell whether
    // the device is open, and a frame only comes while grabbing.
    State observe() {
        if (camtest::counters().devicesOpen == 0) return State::Closed;
        std::uint64_t width = 0;
        return camera->getWidth(width) == TevraCamera::OK ? State::Grabbing : State::Opened;
    }

    Status run(const std::string& operation) {
        if (operation == "open") return camera->open(GIGE_SERIAL);
        if (operation == "close") return camera->close();
        if (operation == "startGrabbing") return camera->startGrabbing();
        if (operation == "stopGrabbing") return camera->stopGrabbing();
        if (operation == "triggerSoftware") return camera->triggerSoftware();
        if (operation == "grabImage") {
            cv::Mat image;
            return camera->grabImage(image);
        }
        ADD_FAILURE() << "unknown operation " << operation;
        return 0;
    }
};

TEST_F(StateMachineTest, EveryOperationInEveryState) {
    const Status noHandle = asStatus(CAM_E_NO_HANDLE);
    const Status callOrder = asStatus(CAM_E_CALL_ORDER);
    const Transition table[] = {
        {State::Closed, "open", TevraCamera::OK, State::Opened},
        {State::Closed, "close", TevraCamera::OK, State::Closed},
        {State::Closed, "startGrabbing", noHandle, State::Closed},
        {State::Closed, "stopGrabbing", TevraCamera::OK, State::Closed},
        {State::Closed, "triggerSoftware", noHandle, State::Closed},
        {State::Closed, "grabImage", noHandle, State::Closed},
        {State::Opened, "open", TevraCamera::OPEN_FAILED, State::Opened},
        {State::Opened, "close", TevraCamera::OK, State::Closed},
        {State::Opened, "startGrabbing", TevraCamera::OK, State::Grabbing},
        {State::Opened, "stopGrabbing", TevraCamera::OK, State::Opened},
        {State::Opened, "triggerSoftware", TevraCamera::OK, State::Opened},
        {State::Opened, "grabImage", callOrder, State::Opened},
        {State::Grabbing, "open", TevraCamera::OPEN_FAILED, State::Grabbing},
        {State::Grabbing, "close", TevraCamera::OK, State::Closed},
        // asks the library again, which refuses a second start
        {State::Grabbing, "startGrabbing", callOrder, State::Grabbing},
        {State::Grabbing, "stopGrabbing", TevraCamera::OK, State::Opened},
        {State::Grabbing, "triggerSoftware", TevraCamera::OK, State::Grabbing},
        {State::Grabbing, "grabImage", TevraCamera::OK, State::Grabbing},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(name(row.from)) + " " + row.operation);
        camera = TevraCamera::createInstance(HaiKang);
        enter(row.from);
        ASSERT_EQ(observe(), row.from);
        EXPECT_EQ(run(row.operation), row.expected);
        EXPECT_EQ(observe(), row.to);
        camera.reset();
        EXPECT_EQ(camtest::counters().handlesAlive, 0u);
    }
}

TEST_F(CameraTest, StopGrabbingAsksTheLibraryOnlyWhileGrabbing) {
    openAndGrab();
    camtest::resetCalls();
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount("MV_CC_StopGrabbing"), 1u);

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    camtest::failNext("MV_CC_StopGrabbing", 1, CAM_E_DEVICE_LOST);
    EXPECT_EQ(camera->stopGrabbing(), asStatus(CAM_E_DEVICE_LOST));
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK) << "a refused stop is asked again";
    EXPECT_EQ(camtest::callCount("MV_CC_StopGrabbing"), 3u);
}

TEST_F(CameraTest, RefusedStartLeavesGrabbingOff) {
    openGige();
    camtest::failNext("MV_CC_StartGrabbing", 1, CAM_E_RESOURCE);
    EXPECT_EQ(camera->startGrabbing(), asStatus(CAM_E_RESOURCE));
    camtest::resetCalls();
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount("MV_CC_StopGrabbing"), 0u);
}
