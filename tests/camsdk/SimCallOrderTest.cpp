// The call order as the front enforces it: a refused call leaves one debug
// line naming the call and the handle's state; a lost camera answers
// CAM_E_DEVICE_LOST whatever the state's table says.

#include <functional>

#include "SimFixture.h"
#include "tevralog/TevraLog.h"

namespace tevratest {
namespace {

// Every line of the camera library at debug level, while it lives.
class DebugLines {
public:
    DebugLines() : previous(tevralog::level()) {
        tevralog::setLevel(tevralog::Level::Debug);
        tevralog::setCallback([this](tevralog::Level level, const char* line) {
            if (level == tevralog::Level::Debug) lines.emplace_back(line);
        });
    }
    ~DebugLines() {
        tevralog::setCallback(nullptr);
        tevralog::setLevel(previous);
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    std::vector<std::string> lines;

private:
    tevralog::Level previous;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using SimCallOrder = SimTest;

TEST_F(SimCallOrder, EachRefusedCallIsLoggedOnceWithTheCallAndTheState) {
    enum State { Created, Opened, Grabbing };
    struct Case {
        State state;
        const char* function;
        std::function<int(void*)> call;
        const char* stateText;
    };
    const Case cases[] = {
        {Created, "MV_CC_StartGrabbing", MV_CC_StartGrabbing, "created"},
        {Created, "MV_CC_SetEnumValue", [](void* h) { return MV_CC_SetEnumValue(h, "TriggerMode", 1); }, "created"},
        {Opened, "MV_CC_StopGrabbing", MV_CC_StopGrabbing, "open (not grabbing)"},
        {Opened, "MV_CC_GetImageBuffer",
         [](void* h) {
             frameOut frame{};
             return MV_CC_GetImageBuffer(h, &frame, 0);
         },
         "open (not grabbing)"},
        {Grabbing, "MV_CC_OpenDevice", [](void* h) { return MV_CC_OpenDevice(h, CAM_ACCESS_EXCLUSIVE, 0); },
         "grabbing"},
        {Grabbing, "MV_CC_StartGrabbing", MV_CC_StartGrabbing, "grabbing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        void* handle = c.state == Created ? create("G1") : c.state == Opened ? open("G1") : grab("G1");
        DebugLines log;
        EXPECT_EQ(c.call(handle), CAM_E_CALL_ORDER);
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string& line = log.lines[0];
        EXPECT_TRUE(contains(line, c.function)) << line;
        EXPECT_TRUE(contains(line, std::string("is ") + c.stateText)) << line;
        EXPECT_TRUE(contains(line, "'G1'")) << line;
        destroy(handle);
    }
}

TEST_F(SimCallOrder, AdmittedCallsLeaveNoLine) {
    void* handle = grab("G1");
    DebugLines log;
    frameOut frame{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SimCallOrder, ALostCameraAnswersLostBeforeTheTable) {
    void* opened = open("G1");
    void* grabbing = grab("U1");
    ASSERT_EQ(camtest::setCameraLost("G1", true), CAM_OK);
    ASSERT_EQ(camtest::setCameraLost("U1", true), CAM_OK);
    DebugLines log;
    frameOut frame{};
    EXPECT_EQ(MV_CC_GetImageBuffer(opened, &frame, 0), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_FreeImageBuffer(opened, &frame), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_StartGrabbing(grabbing), CAM_E_DEVICE_LOST);
    // Open, stop and close are not lost: open is refused by the table, stop
    // and close release the camera.
    EXPECT_EQ(MV_CC_OpenDevice(opened, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_StopGrabbing(opened), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_StopGrabbing(grabbing), CAM_OK);
    EXPECT_EQ(MV_CC_CloseDevice(opened), CAM_OK);
    EXPECT_EQ(log.lines.size(), 2u);  // the two refusals by the table
}

}  // namespace
}  // namespace tevratest
