// The packet size on every GigE Vision camera of the zoo, at loopback MTUs of
// 1500, 9000 and 65536 bytes, with the camera's test packet and without one
// (tevra-camsim --no-test-packet): open sets the largest size of the camera's
// range that the path carries, and free-running frames arrive whole with it.
// tevra-camsim sends with IP's do-not-fragment flag where a real camera does,
// so a packet size above the MTU loses every data packet.

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include <opencv2/core.hpp>

#include "HostScenario.h"
#include "TestNames.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "ZooFixture.h"

namespace tevratest {
namespace {

constexpr int kLoopbackDefaultMtu = 65536;
constexpr std::int64_t kLargestPacketField = 0xFFFF;  // GevSCPSPacketSize's 16 bits
constexpr int kFramesChecked = 3;

struct PathCase {
    int mtu;
    bool testPacket;
};

const PathCase kPaths[] = {
    {1500, true}, {9000, true}, {65536, true}, {1500, false}, {9000, false}, {65536, false},
};

// Sets the loopback interface's MTU; "" on success, otherwise why not.
std::string setLoopbackMtu(int mtu) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    request.ifr_mtu = mtu;
    const bool set = ::ioctl(fd, SIOCSIFMTU, &request) == 0;
    const std::string why = set ? "" : std::strerror(errno);
    ::close(fd);
    return why;
}

class ZooPacketSizeTest : public ::testing::TestWithParam<std::tuple<ZooCamera, PathCase>> {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        const std::string why = setLoopbackMtu(std::get<1>(GetParam()).mtu);
        ASSERT_EQ(why, "") << "cannot set the loopback MTU";
        const ZooCamera& camera = std::get<0>(GetParam());
        std::vector<std::string> arguments;
        if (!std::get<1>(GetParam()).testPacket) arguments.push_back("--no-test-packet");
        ASSERT_TRUE(simulator.start(camera.name, camera.serial,
                                    {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight)},
                                    "127.0.0.1", arguments))
            << simulator.error();
    }
    void TearDown() override { setLoopbackMtu(kLoopbackDefaultMtu); }

    ZooCamsim simulator;
};

TEST_P(ZooPacketSizeTest, LargestSizeThePathCarriesGivesWholeFrames) {
    const ZooCamera& c = std::get<0>(GetParam());
    const PathCase path = std::get<1>(GetParam());
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
    tevra::FeatureRange range;
    ASSERT_EQ(tevra::getFeatureRange(*camera, "GevSCPSPacketSize", range), TevraCamera::OK);
    const std::int64_t top = std::min<std::int64_t>({range.intMaximum, path.mtu, kLargestPacketField});
    const std::int64_t increment = std::max<std::int64_t>(1, range.intIncrement);
    const std::int64_t expected = range.intMinimum + (top - range.intMinimum) / increment * increment;
    std::int64_t packetSize = 0;
    ASSERT_EQ(tevra::getIntFeature(*camera, "GevSCPSPacketSize", packetSize), TevraCamera::OK);
    EXPECT_EQ(packetSize, expected) << "camera range " << range.intMinimum << " to " << range.intMaximum << " by "
                                    << increment;

    ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    for (int i = 0; i < kFramesChecked; ++i) {
        cv::Mat image;
        ASSERT_EQ(camera->grabImage(image), TevraCamera::OK) << "frame " << i;
        expectMonoPattern(image, kWidth, kHeight, "frame " + std::to_string(i));
    }
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

// A host that sets a packet size above the MTU gets frames that fail with a
// status of their own, not a time-out: the simulator's packets are refused by
// the path as a real network drops them.
TEST(ZooPacketSizeAboveTheMtu, FramesFailWithTheirOwnStatusNotATimeOut) {
    if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
    const ZooCamera& c = kGigECameras[0];
    ASSERT_EQ(setLoopbackMtu(1500), "");
    ZooCamsim simulator;
    ASSERT_TRUE(
        simulator.start(c.name, c.serial, {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight)}))
        << simulator.error();
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
    ASSERT_EQ(tevra::setIntFeature(*camera, "GevSCPSPacketSize", 9000), TevraCamera::OK);
    ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    const Status status = camera->grabImage(image);
    EXPECT_NE(status, TevraCamera::OK);
    EXPECT_NE(status, TevraCamera::TIMEOUT);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    setLoopbackMtu(kLoopbackDefaultMtu);
}

std::string testName(const ::testing::TestParamInfo<std::tuple<ZooCamera, PathCase>>& info) {
    const std::string name = testNameOf(std::get<0>(info.param).name);
    const PathCase path = std::get<1>(info.param);
    return name + "_mtu" + std::to_string(path.mtu) + (path.testPacket ? "_testPacket" : "_noTestPacket");
}

INSTANTIATE_TEST_SUITE_P(GigE, ZooPacketSizeTest,
                         ::testing::Combine(::testing::ValuesIn(kGigECameras), ::testing::ValuesIn(kPaths)), testName);

}  // namespace
}  // namespace tevratest
