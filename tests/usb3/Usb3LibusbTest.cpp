// The test libusb itself, through libusb's own interface, on a simulated
// camera: the device as USB3 Vision describes it, its strings, claims
// arbitrated between handles, the stream after a halt is cleared, stream reads
// cancelled at any step, and an unplug seen by pending and later transfers and
// by the hotplug callback.

#include <libusb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "U3vProtocol.h"
#include "Usb3Fixture.h"
#include "UsbDescriptors.h"

namespace tevratest {
namespace {

namespace u3v = camsim::usb3;

// How long a transfer that must succeed may take: generous, since the
// simulator is another process on a possibly loaded machine.
constexpr unsigned kAnswerWithinMs = 10000;

class Usb3LibusbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testUsbStackLoaded()) << "libusb comes from " << loadedLibusbPath();
        ASSERT_TRUE(simulator.startZoo("PGR_GS3_U3_51S5C", "LIBUSB1")) << simulator.error();
        exposeSimulators({&simulator});
        ASSERT_EQ(libusb_init(&context), LIBUSB_SUCCESS);
        libusb_device** list = nullptr;
        ASSERT_EQ(libusb_get_device_list(context, &list), 1);
        device = libusb_ref_device(list[0]);
        libusb_free_device_list(list, 1);
    }

    void TearDown() override {
        if (device != nullptr) libusb_unref_device(device);
        if (context != nullptr) libusb_exit(context);
    }

    std::string stringOf(libusb_device_handle* handle, std::uint8_t index) {
        unsigned char text[256] = {};
        const int length = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
        return length < 0 ? "error " + std::to_string(length) : std::string(reinterpret_cast<char*>(text), length);
    }

    // One GenCP read of `length` bytes at `address`; the acknowledge.
    std::vector<std::uint8_t> readMemory(libusb_device_handle* handle, std::uint64_t address, std::uint16_t length,
                                         std::uint16_t id) {
        std::uint8_t command[24] = {};
        u3v::putLe(command, u3v::gencp::kPrefix, 4);
        u3v::putLe(command + 4, u3v::gencp::kFlagRequestAck, 2);
        u3v::putLe(command + 6, u3v::gencp::kReadMemoryCmd, 2);
        u3v::putLe(command + 8, 12, 2);
        u3v::putLe(command + 10, id, 2);
        u3v::putLe(command + 12, address, 8);
        u3v::putLe(command + 22, length, 2);
        int moved = 0;
        EXPECT_EQ(
            libusb_bulk_transfer(handle, u3v::kControlOutEndpoint, command, sizeof command, &moved, kAnswerWithinMs),
            LIBUSB_SUCCESS);
        std::vector<std::uint8_t> ack(u3v::gencp::kHeaderSize + length);
        EXPECT_EQ(libusb_bulk_transfer(handle, u3v::kControlInEndpoint, ack.data(), static_cast<int>(ack.size()),
                                       &moved, kAnswerWithinMs),
                  LIBUSB_SUCCESS);
        ack.resize(static_cast<std::size_t>(moved));
        return ack;
    }

    Usb3Simulator simulator;
    libusb_context* context = nullptr;
    libusb_device* device = nullptr;
};

TEST_F(Usb3LibusbTest, DescribesAUsb3VisionDevice) {
    libusb_device_descriptor descriptor{};
    ASSERT_EQ(libusb_get_device_descriptor(device, &descriptor), LIBUSB_SUCCESS);
    EXPECT_EQ(descriptor.bDeviceClass, 0xef);
    EXPECT_EQ(descriptor.bDeviceSubClass, 0x02);
    EXPECT_EQ(descriptor.bDeviceProtocol, 0x01);
    EXPECT_EQ(descriptor.bcdUSB, 0x0300);

    libusb_config_descriptor* config = nullptr;
    ASSERT_EQ(libusb_get_config_descriptor(device, 0, &config), LIBUSB_SUCCESS);
    ASSERT_EQ(config->bNumInterfaces, 2);
    const libusb_interface_descriptor& control = config->interface[0].altsetting[0];
    const libusb_interface_descriptor& stream = config->interface[1].altsetting[0];
    EXPECT_EQ(control.bInterfaceClass, 0xef);
    EXPECT_EQ(control.bInterfaceSubClass, 0x05);
    EXPECT_EQ(control.bInterfaceProtocol, 0x00);
    EXPECT_EQ(stream.bInterfaceProtocol, 0x02);
    ASSERT_EQ(control.bNumEndpoints, 2);
    EXPECT_EQ(control.endpoint[0].bEndpointAddress, u3v::kControlOutEndpoint);
    EXPECT_EQ(control.endpoint[1].bEndpointAddress, u3v::kControlInEndpoint);
    ASSERT_EQ(stream.bNumEndpoints, 1);
    EXPECT_EQ(stream.endpoint[0].bEndpointAddress, u3v::kStreamInEndpoint);
    // The device info descriptor, with the GUID's string index at byte 11.
    ASSERT_GE(control.extra_length, 20);
    EXPECT_EQ(control.extra[1], 0x24);
    const std::uint8_t guidIndex = control.extra[11];
    libusb_free_config_descriptor(config);

    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    EXPECT_EQ(stringOf(handle, descriptor.iSerialNumber), "LIBUSB1");
    EXPECT_EQ(stringOf(handle, descriptor.iManufacturer), "PointGreyResearch");
    EXPECT_EQ(stringOf(handle, guidIndex),
              u3v::deviceGuid("PointGreyResearch", stringOf(handle, descriptor.iProduct), "LIBUSB1"));
    EXPECT_EQ(stringOf(handle, 0x7f), "error " + std::to_string(LIBUSB_ERROR_PIPE));
    libusb_close(handle);
}

TEST_F(Usb3LibusbTest, ControlReadsTheBootstrapAndWritesAreAcknowledged) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(handle, u3v::kControlInterface), LIBUSB_SUCCESS);
    const std::vector<std::uint8_t> ack = readMemory(handle, u3v::abrm::kSerialNumber, 64, 7);
    ASSERT_EQ(ack.size(), u3v::gencp::kHeaderSize + 64);
    EXPECT_EQ(u3v::getLe(ack.data(), 4), u3v::gencp::kPrefix);
    EXPECT_EQ(u3v::getLe(ack.data() + 4, 2), u3v::gencp::kSuccess);
    EXPECT_EQ(u3v::getLe(ack.data() + 6, 2), u3v::gencp::kReadMemoryAck);
    EXPECT_EQ(u3v::getLe(ack.data() + 10, 2), 7u);
    EXPECT_STREQ(reinterpret_cast<const char*>(ack.data() + u3v::gencp::kHeaderSize), "LIBUSB1");
    // More than the announced acknowledge size is refused with a status.
    const std::vector<std::uint8_t> tooLong = readMemory(handle, 0, 2000, 8);
    ASSERT_GE(tooLong.size(), u3v::gencp::kHeaderSize);
    EXPECT_EQ(u3v::getLe(tooLong.data() + 4, 2), u3v::gencp::kInvalidParameter);
    libusb_close(handle);
}

TEST_F(Usb3LibusbTest, ASlowAnswerIsAnnouncedByAPendingAcknowledge) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(handle, u3v::kControlInterface), LIBUSB_SUCCESS);
    ASSERT_TRUE(simulator.setResponseDelay(std::chrono::milliseconds(300))) << simulator.error();
    // The first acknowledge says to wait longer than the delay; the answer follows.
    const std::vector<std::uint8_t> pending = readMemory(handle, u3v::abrm::kSerialNumber, 64, 9);
    ASSERT_EQ(pending.size(), u3v::gencp::kHeaderSize + 4);
    EXPECT_EQ(u3v::getLe(pending.data() + 6, 2), u3v::gencp::kPendingAck);
    EXPECT_EQ(u3v::getLe(pending.data() + 10, 2), 9u);
    EXPECT_GE(u3v::getLe(pending.data() + 14, 2), 300u);
    std::vector<std::uint8_t> answer(u3v::gencp::kHeaderSize + 64);
    int moved = 0;
    ASSERT_EQ(libusb_bulk_transfer(handle, u3v::kControlInEndpoint, answer.data(), static_cast<int>(answer.size()),
                                   &moved, kAnswerWithinMs),
              LIBUSB_SUCCESS);
    ASSERT_EQ(moved, static_cast<int>(answer.size()));
    EXPECT_EQ(u3v::getLe(answer.data() + 6, 2), u3v::gencp::kReadMemoryAck);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer.data() + u3v::gencp::kHeaderSize), "LIBUSB1");
    libusb_close(handle);
}

TEST_F(Usb3LibusbTest, ASecondHandleCannotClaimAHeldInterface) {
    libusb_device_handle* first = nullptr;
    libusb_device_handle* second = nullptr;
    ASSERT_EQ(libusb_open(device, &first), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_open(device, &second), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(first, u3v::kControlInterface), LIBUSB_SUCCESS);
    EXPECT_EQ(libusb_claim_interface(second, u3v::kControlInterface), LIBUSB_ERROR_BUSY);
    EXPECT_EQ(libusb_claim_interface(second, u3v::kStreamInterface), LIBUSB_SUCCESS);
    EXPECT_EQ(libusb_claim_interface(first, u3v::kStreamInterface), LIBUSB_ERROR_BUSY);
    EXPECT_EQ(libusb_claim_interface(first, 9), LIBUSB_ERROR_NOT_FOUND);
    // Closing a handle frees what it held.
    libusb_close(first);
    EXPECT_EQ(libusb_claim_interface(second, u3v::kControlInterface), LIBUSB_SUCCESS);
    libusb_close(second);
}

TEST_F(Usb3LibusbTest, AHaltedStreamEndpointStallsUntilCleared) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(handle, u3v::kStreamInterface), LIBUSB_SUCCESS);
    ASSERT_EQ(
        libusb_control_transfer(handle, LIBUSB_ENDPOINT_OUT | LIBUSB_RECIPIENT_ENDPOINT, LIBUSB_REQUEST_SET_FEATURE, 0,
                                u3v::kStreamInEndpoint, nullptr, 0, kAnswerWithinMs),
        0);
    unsigned char buffer[64];
    int moved = -1;
    EXPECT_EQ(libusb_bulk_transfer(handle, u3v::kStreamInEndpoint, buffer, sizeof buffer, &moved, 100),
              LIBUSB_ERROR_PIPE);
    ASSERT_EQ(libusb_clear_halt(handle, u3v::kStreamInEndpoint), LIBUSB_SUCCESS);
    // Nothing streams while the stream is not enabled: the read times out.
    EXPECT_EQ(libusb_bulk_transfer(handle, u3v::kStreamInEndpoint, buffer, sizeof buffer, &moved, 100),
              LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(moved, 0);
    libusb_close(handle);
}

struct Completion {
    std::atomic<int> calls{0};
    libusb_transfer_status status = LIBUSB_TRANSFER_COMPLETED;
};

void recordCompletion(libusb_transfer* transfer) {
    auto* completion = static_cast<Completion*>(transfer->user_data);
    completion->status = transfer->status;
    completion->calls.fetch_add(1);
}

int recordLeft(libusb_context*, libusb_device* left, libusb_hotplug_event event, void* data) {
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) *static_cast<libusb_device**>(data) = left;
    return 0;
}

// Aravis cancels its stream reads when it stops, often right after it
// submitted them: a cancel that comes before the read reached the simulator
// must end it all the same, or the stop waits for a frame that never comes.
// The stream is idle and the reads have no time-out, so only the cancel ends
// them; the delays between submit and cancel fall on every step of the read.
TEST_F(Usb3LibusbTest, ACancelledStreamReadEndsWhereverTheCancelFindsIt) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(handle, u3v::kStreamInterface), LIBUSB_SUCCESS);
    std::vector<unsigned char> buffer(1 << 16);
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    for (int round = 0; round < 400; ++round) {
        Completion completion;
        libusb_fill_bulk_transfer(transfer, handle, u3v::kStreamInEndpoint, buffer.data(),
                                  static_cast<int>(buffer.size()), recordCompletion, &completion, 0);
        ASSERT_EQ(libusb_submit_transfer(transfer), LIBUSB_SUCCESS);
        std::this_thread::sleep_for(std::chrono::microseconds(round % 40 * 5));
        const int cancelled = libusb_cancel_transfer(transfer);
        ASSERT_TRUE(cancelled == LIBUSB_SUCCESS || cancelled == LIBUSB_ERROR_NOT_FOUND) << cancelled;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWithinMs);
        timeval tick{0, 20000};
        while (completion.calls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            libusb_handle_events_timeout(context, &tick);
        }
        ASSERT_EQ(completion.calls.load(), 1) << "round " << round << ": the cancelled read never ended";
        EXPECT_EQ(completion.status, LIBUSB_TRANSFER_CANCELLED) << "round " << round;
    }
    libusb_free_transfer(transfer);
    libusb_close(handle);
}

TEST_F(Usb3LibusbTest, UnplugFailsPendingAndLaterTransfersAndCallsHotplug) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    ASSERT_EQ(libusb_claim_interface(handle, u3v::kStreamInterface), LIBUSB_SUCCESS);
    libusb_device* left = nullptr;
    libusb_hotplug_callback_handle hotplug = 0;
    ASSERT_EQ(libusb_hotplug_register_callback(context, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0, LIBUSB_HOTPLUG_MATCH_ANY,
                                               LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, recordLeft, &left,
                                               &hotplug),
              LIBUSB_SUCCESS);
    std::vector<unsigned char> buffer(1 << 16);
    Completion completion;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    libusb_fill_bulk_transfer(transfer, handle, u3v::kStreamInEndpoint, buffer.data(), static_cast<int>(buffer.size()),
                              recordCompletion, &completion, 0);
    ASSERT_EQ(libusb_submit_transfer(transfer), LIBUSB_SUCCESS);
    EXPECT_EQ(libusb_submit_transfer(transfer), LIBUSB_ERROR_BUSY) << "already submitted";

    ASSERT_TRUE(simulator.unplug()) << simulator.error();
    timeval tick{0, 100000};
    for (int i = 0; i < 50 && (completion.calls.load() == 0 || left == nullptr); ++i) {
        libusb_handle_events_timeout(context, &tick);
    }
    EXPECT_EQ(completion.calls.load(), 1);
    EXPECT_EQ(completion.status, LIBUSB_TRANSFER_NO_DEVICE);
    EXPECT_EQ(left, device);
    int moved = 0;
    EXPECT_EQ(libusb_bulk_transfer(handle, u3v::kStreamInEndpoint, buffer.data(), 64, &moved, 100),
              LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_submit_transfer(transfer), LIBUSB_ERROR_NO_DEVICE);
    libusb_free_transfer(transfer);
    libusb_hotplug_deregister_callback(context, hotplug);
    libusb_close(handle);

    // Gone from the list, and back under the same serial as a new device.
    libusb_device** list = nullptr;
    EXPECT_EQ(libusb_get_device_list(context, &list), 0);
    libusb_free_device_list(list, 1);
    ASSERT_TRUE(simulator.plug()) << simulator.error();
    ASSERT_EQ(libusb_get_device_list(context, &list), 1);
    EXPECT_NE(list[0], device);
    EXPECT_EQ(libusb_open(device, &handle), LIBUSB_ERROR_NO_DEVICE) << "the unplugged device stays gone";
    ASSERT_EQ(libusb_open(list[0], &handle), LIBUSB_SUCCESS);
    libusb_device_descriptor descriptor{};
    ASSERT_EQ(libusb_get_device_descriptor(list[0], &descriptor), LIBUSB_SUCCESS);
    EXPECT_EQ(stringOf(handle, descriptor.iSerialNumber), "LIBUSB1");
    libusb_close(handle);
    libusb_free_device_list(list, 1);
}

// A socket that answers every connection with bytes that are no reply.
class BrokenPeer {
public:
    explicit BrokenPeer(std::string socketPath) : path(std::move(socketPath)) {
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        unlink(path.c_str());
        listening =
            bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listenFd, 4) == 0;
        if (listening) server = std::thread([this] { answerGarbage(); });
    }
    ~BrokenPeer() {
        shutdown(listenFd, SHUT_RDWR);
        if (server.joinable()) server.join();
        close(listenFd);
        unlink(path.c_str());
    }
    bool listening = false;

private:
    void answerGarbage() {
        for (;;) {
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0) return;
            const char garbage[] = "HTTP/1.0 400 this is not a camera\r\n\r\n0123456789abcdef0123456789";
            (void)!write(fd, garbage, sizeof garbage);
            close(fd);
        }
    }
    std::string path;
    int listenFd = -1;
    std::thread server;
};

TEST_F(Usb3LibusbTest, APeerThatIsNoCameraAndAMissingSocketAreNotListed) {
    BrokenPeer broken(simulator.socketPath() + ".broken");
    ASSERT_TRUE(broken.listening);
    setenv("TEVRA_CAMSIM_SOCKETS",
           (simulator.socketPath() + ".broken:/nonexistent/camera.sock::" + simulator.socketPath()).c_str(), 1);
    libusb_device** list = nullptr;
    ASSERT_EQ(libusb_get_device_list(context, &list), 1);
    EXPECT_EQ(list[0], device) << "the simulator, as listed before";
    libusb_free_device_list(list, 1);
}

TEST_F(Usb3LibusbTest, CallsWithoutMeaningHereAreNotSupported) {
    libusb_device_handle* handle = nullptr;
    ASSERT_EQ(libusb_open(device, &handle), LIBUSB_SUCCESS);
    EXPECT_EQ(libusb_reset_device(handle), LIBUSB_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(libusb_alloc_streams(handle, 2, nullptr, 0), LIBUSB_ERROR_NOT_SUPPORTED);
    libusb_transfer* iso = libusb_alloc_transfer(4);
    ASSERT_NE(iso, nullptr);
    unsigned char buffer[64];
    libusb_fill_iso_transfer(iso, handle, 0x83, buffer, sizeof buffer, 4, nullptr, nullptr, 0);
    EXPECT_EQ(libusb_submit_transfer(iso), LIBUSB_ERROR_NOT_SUPPORTED);
    libusb_free_transfer(iso);
    libusb_close(handle);
}

}  // namespace
}  // namespace tevratest
