#include "StreamGuard.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GObjectRef.h"
#include "Gvcp.h"
#include "Log.h"
#include "StreamFilter.h"
#include "TestPacketPort.h"
#include "tevracamsdk/CameraLibrary.h"
#include "tevracamsdk/PixelFormats.h"

namespace camsdk::aravis {
namespace {

constexpr const char* kPayloadFeature = "PayloadSize";

std::uint32_t cameraAddress(ArvGvDevice* device) {
    GSocketAddress* address = arv_gv_device_get_device_address(device);  // Aravis's own
    if (address == nullptr || !G_IS_INET_SOCKET_ADDRESS(address)) return 0;
    GInetAddress* inet = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address));
    if (g_inet_address_get_family(inet) != G_SOCKET_FAMILY_IPV4) return 0;
    const guint8* bytes = g_inet_address_to_bytes(inet);
    return gigevision::get32(bytes);
}

// The UDP port the camera streams from, when it has the register that says
// so; 0 otherwise.
std::uint16_t reportedSourcePort(ArvDevice* device) {
    std::uint32_t value = 0;
    if (!readRegisterWord(device, gigevision::reg::kStreamSourcePort, value)) return 0;
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::string dotted(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

// The port the camera's stream comes from: the one it reports, else the
// source port of a test packet it fires on its stream channel now, to a
// port of ours that no one else knows; 0 when neither says (then the filter
// admits any port of the camera's address, said in a warning).
std::uint16_t streamSourcePort(ArvDevice* device, std::uint32_t cameraAddress) {
    const std::uint16_t reported = reportedSourcePort(device);
    if (reported != 0 || cameraAddress == 0) return reported;
    // Asked for through the bootstrap register, which every GigE Vision
    // camera has, whether or not its description names the feature; the
    // packet size register is given back its word (the test sets its
    // do-not-fragment bit).
    std::uint32_t channel = 0;
    std::uint16_t learned = 0;
    if (readRegisterWord(device, gigevision::reg::kStreamPacketSize, channel)) {
        {
            TestPacketPort port(device, dotted(cameraAddress));
            if (port.usable()) port.arrives(channel & 0xFFFF, &learned);
        }
        writeRegisterWord(device, gigevision::reg::kStreamPacketSize, channel & ~gigevision::kPacketSizeFireTest);
    }
    if (learned != 0) {
        logDebug("aravis: the camera does not report its stream source port; its test packet came from port %u",
                 unsigned{learned});
    } else {
        logWarning(
            "aravis: the camera reports no stream source port and sent no test packet: its stream is taken from "
            "any port of its address");
    }
    return learned;
}

}  // namespace

int readPayloadBytes(ArvCamera* camera, std::uint64_t limit, std::uint64_t& bytes) {
    ErrorSlot error;
    ArvDevice* device = arv_camera_get_device(camera);
    std::int64_t payload = 0;
    if (arv_device_is_feature_available(device, kPayloadFeature, nullptr)) {
        payload = arv_device_get_integer_feature_value(device, kPayloadFeature, error.out());
    } else {
        payload = arv_camera_get_payload(camera, error.out());  // Aravis's own way for cameras without it
    }
    if (error) {
        logWarning("aravis: cannot read the payload size: %s", error.get()->message);
        return CAM_E_TRANSPORT;
    }
    if (payload <= 0 || static_cast<std::uint64_t>(payload) > limit) {
        logWarning("aravis: the camera reports a payload of %" PRId64 " bytes (at most %" PRIu64 "); not streamed",
                   payload, limit);
        return CAM_E_RESOURCE;
    }
    bytes = static_cast<std::uint64_t>(payload);
    return CAM_OK;
}

ExpectedFrame readExpectedFrame(ArvCamera* camera) {
    ExpectedFrame expected;
    ErrorSlot error;
    gint x = 0;
    gint y = 0;
    gint width = 0;
    gint height = 0;
    arv_camera_get_region(camera, &x, &y, &width, &height, error.out());
    if (!error && width > 0 && height > 0) {
        expected.width = static_cast<std::uint32_t>(width);
        expected.height = static_cast<std::uint32_t>(height);
    }
    // By the entry's name: a camera may number its entries its own way, while
    // its leaders carry the PFNC code. A name outside the table is not checked.
    const char* name = arv_camera_get_pixel_format_as_string(camera, error.out());
    std::uint32_t code = 0;
    if (!error && camPixelFormatCode(name, code)) expected.pixelFormat = code;
    return expected;
}

void prepareGigEStream(ArvCamera* camera) {
    if (!arv_camera_is_gv_device(camera)) return;
    arv_camera_gv_set_stream_options(camera, ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
}

int streamSocket(ArvGvStream* stream) {
    const guint16 port = arv_gv_stream_get_port(stream);
    if (port == 0) return -1;
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return -1;
    int found = -1;
    while (dirent* entry = readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(descriptors)) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        if (address.sin_family != AF_INET || ntohs(address.sin_port) != port) continue;
        if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM) {
            continue;
        }
        found = static_cast<int>(fd);
        break;
    }
    closedir(descriptors);
    return found;
}

bool filterGigEStream(ArvCamera* camera, ArvGvStream* stream, std::uint64_t payloadBytes) {
    ArvDevice* device = arv_camera_get_device(camera);
    StreamFilterRules rules;
    rules.cameraAddress = cameraAddress(ARV_GV_DEVICE(device));
    rules.sourcePort = streamSourcePort(device, rules.cameraAddress);
    rules.payloadBytes = payloadBytes;
    ErrorSlot error;
    rules.packetSize = arv_camera_gv_get_packet_size(camera, error.out());
    const int fd = streamSocket(stream);
    std::string problem;
    if (error) {
        problem = std::string("cannot read the packet size: ") + error.get()->message;
    } else if (rules.cameraAddress == 0) {
        problem = "the camera has no IPv4 address";
    } else if (fd < 0) {
        problem = "the stream socket was not found";
    } else {
        problem = attachStreamFilter(fd, rules);
    }
    if (!problem.empty()) {
        logWarning("aravis: cannot filter the stream socket (%s); not streamed", problem.c_str());
        return false;
    }
    logDebug("aravis: stream filter: from 0x%08x port %u, packets up to %u bytes, packet ids up to %u",
             rules.cameraAddress, unsigned{rules.sourcePort}, rules.packetSize,
             highestPacketId(rules.packetSize, rules.payloadBytes));
    return true;
}

}  // namespace camsdk::aravis
