// Every zoo camera's features by name through the extensions, GigE Vision and
// USB3 Vision alike: the tree lists, every writable integer and float takes
// its minimum and maximum and reads them back, a region of interest gives
// frames of its size, refusals name the range with its increment; and a GigE
// Vision camera is described as discovery sees it and opens by its address.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "ZooFixture.h"
#include "tevracamsdk/StatusCodes.h"

namespace tevratest {
namespace {

using tevra::FeatureAccess;
using tevra::FeatureType;

constexpr const char* kAddress = "127.0.0.1";

class ZooFeaturesTest : public ZooTest {
protected:
    void SetUp() override {
        ZooTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open(GetParam().serial), TevraCamera::OK);
    }
    void TearDown() override {
        if (camera) {
            EXPECT_EQ(camera->close(), TevraCamera::OK);
        }
    }

    std::vector<tevra::FeatureInfo> tree() {
        std::vector<tevra::FeatureInfo> features;
        EXPECT_EQ(tevra::listFeatures(*camera, features), TevraCamera::OK) << tevra::lastRefusal(*camera);
        return features;
    }

    std::shared_ptr<TevraCamera> camera;
};

// Features that cut the host off the camera at one of their ends (a
// heartbeat time-out shorter than the host's heartbeat, a reset) are left out.
bool endsAreSafe(const std::string& name) {
    for (const char* risky : {"GevHeartbeatTimeout", "DeviceReset", "GevSCPD", "GevMCTT", "GevMCRC"}) {
        if (name == risky) return false;
    }
    return true;
}

TEST_P(ZooFeaturesTest, TreeLists) {
    const auto features = tree();
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(features.front().name, "Root");
    std::set<std::string> seen;
    for (const auto& f : features) {
        EXPECT_TRUE(seen.insert(f.name).second) << f.name << " listed twice";
        if (!f.category.empty()) {
            EXPECT_TRUE(seen.count(f.category)) << f.name << " before its category";
        }
    }
    for (const char* name : {"Width", "Height", "PixelFormat", "TriggerMode"}) {
        EXPECT_TRUE(seen.count(name)) << name << " not in the tree";
    }
    // Every readable value as text. Chunk and event data exist only with a
    // frame or an event; what else a camera's description and seed leave
    // unreadable (a value without an entry, a register the simulator refuses)
    // is printed with its refusal.
    std::size_t readable = 0;
    std::string unreadable;
    for (const auto& f : features) {
        if (f.access != FeatureAccess::ReadOnly && f.access != FeatureAccess::ReadWrite) continue;
        if (f.type == FeatureType::Category || f.type == FeatureType::Command || f.type == FeatureType::Register) {
            continue;
        }
        std::string value;
        const Status status = tevra::getFeature(*camera, f.name.c_str(), value);
        if (status == static_cast<Status>(CAM_E_NOT_READABLE)) continue;
        if (status == TevraCamera::OK) {
            ++readable;
        } else {
            unreadable += "\n  " + tevra::lastRefusal(*camera);
        }
    }
    EXPECT_GT(readable, 50u);
    std::printf("%zu nodes listed, %zu values read\n", features.size(), readable);
    if (!unreadable.empty()) std::printf("not read:%s\n", unreadable.c_str());
    for (const char* name : {"Width", "Height", "PixelFormat", "TriggerMode", "DeviceModelName"}) {
        std::string value;
        EXPECT_EQ(tevra::getFeature(*camera, name, value), TevraCamera::OK) << tevra::lastRefusal(*camera);
        EXPECT_FALSE(value.empty()) << name;
    }
}

TEST_P(ZooFeaturesTest, EveryWritableNumberTakesItsEnds) {
    std::size_t checked = 0;
    std::vector<std::string> names;
    std::vector<std::string> unbounded;
    std::vector<std::string> readOnly;
    std::vector<std::string> noRange;
    for (const auto& f : tree()) {
        if (f.access != FeatureAccess::ReadWrite || !endsAreSafe(f.name)) continue;
        if (f.type != FeatureType::Integer && f.type != FeatureType::Float) continue;
        names.push_back(f.name);
    }
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        tevra::FeatureInfo info;
        ASSERT_EQ(tevra::getFeatureInfo(*camera, name.c_str(), info), TevraCamera::OK);
        if (info.access != FeatureAccess::ReadWrite) continue;  // locked by one written before it
        tevra::FeatureRange range;
        if (tevra::getFeatureRange(*camera, name.c_str(), range) != TevraCamera::OK) {
            noRange.push_back(tevra::lastRefusal(*camera));
            continue;
        }
        // A feature whose description gives no bounds (a value computed by
        // a formula, a range that evaluates to infinity) has no ends to set.
        const bool bounded = info.type == FeatureType::Integer
                                 ? range.intMinimum > INT64_MIN && range.intMaximum < INT64_MAX
                                 : std::isfinite(range.floatMinimum) && std::isfinite(range.floatMaximum) &&
                                       std::fabs(range.floatMinimum) < 1e300 && std::fabs(range.floatMaximum) < 1e300;
        if (!bounded) {
            unbounded.push_back(name);
            continue;
        }
        // A range that is empty now (its selector offers nothing) takes no value.
        const bool empty = info.type == FeatureType::Integer ? range.intMaximum < range.intMinimum
                                                             : range.floatMaximum < range.floatMinimum;
        if (empty) {
            noRange.push_back(name + " (empty now)");
            continue;
        }
        // Some descriptions mark a feature read-write whose value comes from a
        // read-only node; the camera refuses its first write as not writable.
        const std::int64_t step = std::max<std::int64_t>(range.intIncrement, 1);
        const std::int64_t top = range.intMaximum - (range.intMaximum - range.intMinimum) % step;
        bool first = true;
        bool readOnlyBelow = false;
        for (int end = 0; end < 2 && !readOnlyBelow; ++end) {
            Status written = TevraCamera::OK;
            if (info.type == FeatureType::Integer) {
                const std::int64_t value = end == 0 ? range.intMinimum : top;
                written = tevra::setIntFeature(*camera, name.c_str(), value);
                std::int64_t held = 0;
                if (written == TevraCamera::OK) {
                    ASSERT_EQ(tevra::getIntFeature(*camera, name.c_str(), held), TevraCamera::OK);
                    EXPECT_EQ(held, value);
                }
            } else {
                const double value = end == 0 ? range.floatMinimum : range.floatMaximum;
                written = tevra::setFloatFeature(*camera, name.c_str(), value);
                double held = 0;
                if (written == TevraCamera::OK) {
                    ASSERT_EQ(tevra::getFloatFeature(*camera, name.c_str(), held), TevraCamera::OK);
                    // A float kept in an integer register reads back on its steps.
                    EXPECT_NEAR(held, value, std::max({range.floatIncrement, std::fabs(value) * 1e-6, 1e-9}));
                }
            }
            readOnlyBelow = first && written == static_cast<Status>(CAM_E_NOT_WRITABLE);
            if (!readOnlyBelow) {
                EXPECT_EQ(written, TevraCamera::OK) << tevra::lastRefusal(*camera);
            }
            first = false;
        }
        if (readOnlyBelow) {
            readOnly.push_back(name);
            continue;
        }
        ++checked;
    }
    EXPECT_GE(checked, 4u) << "Width, Height, an offset and the exposure at least";
    std::printf("%zu writable integers and floats set to both ends\n", checked);
    for (const auto* list : {&unbounded, &readOnly, &noRange}) {
        std::string joined;
        for (const auto& name : *list) joined += " " + name;
        if (!list->empty()) {
            std::printf("%s:%s\n",
                        list == &unbounded  ? "without bounds, not set"
                        : list == &readOnly ? "refused as read-only"
                                            : "range not read",
                        joined.c_str());
        }
    }
}

// A value a step inside the range, on the increment.
std::int64_t onStep(const tevra::FeatureRange& range, std::int64_t wanted) {
    const std::int64_t step = std::max<std::int64_t>(range.intIncrement, 1);
    const std::int64_t value = range.intMinimum + (wanted - range.intMinimum) / step * step;
    return std::clamp(value, range.intMinimum, range.intMaximum);
}

TEST_P(ZooFeaturesTest, RegionGivesFramesOfItsSize) {
    std::int64_t values[4] = {};
    const char* names[4] = {"Width", "Height", "OffsetX", "OffsetY"};
    const std::int64_t wanted[4] = {kWidth / 2, kHeight / 2, 64, 32};
    for (int i = 0; i < 4; ++i) {
        tevra::FeatureRange range;
        ASSERT_EQ(tevra::getFeatureRange(*camera, names[i], range), TevraCamera::OK) << tevra::lastRefusal(*camera);
        values[i] = onStep(range, wanted[i]);
        ASSERT_EQ(tevra::setIntFeature(*camera, names[i], values[i]), TevraCamera::OK) << tevra::lastRefusal(*camera);
    }
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(image.cols, values[0]);
    EXPECT_EQ(image.rows, values[1]);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
}

TEST_P(ZooFeaturesTest, RefusalNamesTheRangeAndIncrement) {
    tevra::FeatureRange range;
    ASSERT_EQ(tevra::getFeatureRange(*camera, "Width", range), TevraCamera::OK);
    EXPECT_EQ(tevra::setFeature(*camera, "Width", "999999"), static_cast<Status>(CAM_E_VALUE_NOT_ALLOWED));
    std::string expected = "Width=999999 refused: outside " + std::to_string(range.intMinimum) + ".." +
                           std::to_string(range.intMaximum) + (range.unit.empty() ? "" : " " + range.unit);
    if (range.intIncrement > 1) expected += " (increment " + std::to_string(range.intIncrement) + ")";
    EXPECT_EQ(tevra::lastRefusal(*camera), expected);
    std::int64_t width = 0;
    ASSERT_EQ(tevra::getIntFeature(*camera, "Width", width), TevraCamera::OK);
    EXPECT_EQ(width, kWidth) << "a refused width changed the camera";

    tevra::FeatureRange formats;
    ASSERT_EQ(tevra::getFeatureRange(*camera, "PixelFormat", formats), TevraCamera::OK);
    EXPECT_EQ(tevra::setFeature(*camera, "PixelFormat", "NoSuchFormat"), static_cast<Status>(CAM_E_VALUE_NOT_ALLOWED));
    std::string entries;
    for (const auto& entry : formats.entries) entries += (entries.empty() ? "" : ", ") + entry;
    EXPECT_EQ(tevra::lastRefusal(*camera), "PixelFormat=NoSuchFormat refused: not one of " + entries);
}

class ZooGigEFeaturesTest : public ZooFeaturesTest {};

TEST_P(ZooGigEFeaturesTest, DescribedAndOpenedByAddress) {
    std::vector<tevra::CameraDescription> cameras;
    ASSERT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::OK);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].serial, GetParam().serial);
    EXPECT_EQ(cameras[0].transport, "GigE");
    EXPECT_EQ(cameras[0].address, kAddress);
    EXPECT_EQ(cameras[0].macAddress.size(), 17u) << cameras[0].macAddress;
    EXPECT_FALSE(cameras[0].model.empty());

    // The user's name for the camera, as the next discovery reads it.
    ASSERT_EQ(tevra::setStringFeature(*camera, "DeviceUserID", "line 3"), TevraCamera::OK)
        << tevra::lastRefusal(*camera);
    ASSERT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::OK);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].userName, "line 3");

    ASSERT_EQ(camera->close(), TevraCamera::OK);
    ASSERT_EQ(tevra::openAddress(*camera, kAddress), TevraCamera::OK) << tevra::lastRefusal(*camera);
    EXPECT_EQ(camera->getSerialNumber(), GetParam().serial);
    std::int64_t width = 0;
    EXPECT_EQ(tevra::getIntFeature(*camera, "Width", width), TevraCamera::OK);
    EXPECT_EQ(width, kWidth);
}

// A width beyond 16 bits that a seed left in the camera reads back whole:
// features by name are 64-bit, whatever the frame records hold.
TEST(ZooWideSeedTest, WidthBeyond16BitsReadsWhole) {
    if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
    const ZooCamera& c = kGigECameras[0];
    ZooCamsim simulator;
    ASSERT_TRUE(simulator.start(c.name, c.serial, {"Width=999999", "Height=" + std::to_string(kHeight)}))
        << simulator.error();
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
    std::int64_t width = 0;
    ASSERT_EQ(tevra::getIntFeature(*camera, "Width", width), TevraCamera::OK) << tevra::lastRefusal(*camera);
    EXPECT_EQ(width, 999999);
    std::string text;
    ASSERT_EQ(tevra::getFeature(*camera, "Width", text), TevraCamera::OK);
    EXPECT_EQ(text, "999999");
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

std::string testName(const ::testing::TestParamInfo<ZooCamera>& camera) {
    std::string name = camera.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Zoo, ZooFeaturesTest, ::testing::ValuesIn(everyZooCamera()), testName);
INSTANTIATE_TEST_SUITE_P(GigE, ZooGigEFeaturesTest, ::testing::ValuesIn(kGigECameras), testName);

}  // namespace
}  // namespace tevratest
