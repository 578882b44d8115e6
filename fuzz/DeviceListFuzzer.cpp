// Arbitrary device lists from the camera library: any count (beyond the list's
// 256 slots too), null entries, any transport type, serial arrays full of bytes
// with or without a NUL, records that name a real simulated camera or none. The
// camera object enumerates, opens what it finds (or a serial from the input),
// grabs when it got a camera, and closes.
//
// Promises checked: enumerateDevices returns 0 or NO_DEVICE and appends one
// serial per listed slot, none longer than its record's array; open returns a
// documented status; a fully opened camera works; nothing is left behind.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"

using fuzzsupport::require;

namespace {

constexpr const char* CAMERAS = "gige:FZ-GIGE:16x8:0,usb3:FZ-USB3-LONGER-SERIAL:8x4:0";

deviceRecord fuzzedRecord(FuzzedDataProvider& in, const deviceRecord& gige, const deviceRecord& usb3) {
    deviceRecord record{};
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: record = gige; break;  // names the simulated GigE camera
        case 1: record = usb3; break;  // names the simulated USB3 camera
        default: break;                // names nothing
    }
    if (in.ConsumeBool()) {
        const std::uint32_t types[] = {CAM_TRANSPORT_GIGE, CAM_TRANSPORT_USB3, 0, 2, 8, 0xFFFFFFFFu};
        record.transportType =
            in.ConsumeBool() ? types[in.ConsumeIntegralInRange<int>(0, 5)] : in.ConsumeIntegral<std::uint32_t>();
    }
    if (in.ConsumeBool()) record.deviceKey = in.ConsumeIntegral<std::uint32_t>();
    if (in.ConsumeBool()) record.provider = in.ConsumeIntegral<std::uint32_t>();
    // Serial bytes: a prefix of the array (the rest keeps the record's bytes),
    // possibly the whole array without a NUL.
    if (in.ConsumeBool()) {
        auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, CAM_GIGE_SERIAL_SIZE));
        std::copy(bytes.begin(), bytes.end(), record.gige.serialNumber);
    }
    if (in.ConsumeBool()) {
        auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, CAM_USB3_SERIAL_SIZE));
        std::copy(bytes.begin(), bytes.end(), record.usb3.serialNumber);
    }
    if (in.ConsumeBool())
        std::memset(record.gige.serialNumber, in.ConsumeIntegral<std::uint8_t>(), CAM_GIGE_SERIAL_SIZE);
    if (in.ConsumeBool())
        std::memset(record.usb3.serialNumber, in.ConsumeIntegral<std::uint8_t>(), CAM_USB3_SERIAL_SIZE);
    return record;
}

void useOpenCamera(TevraCamera& camera) {
    require(camera.startGrabbing() == TevraCamera::OK, "startGrabbing on a fully opened camera");
    cv::Mat image;
    require(camera.grabImage(image) == TevraCamera::OK && !image.empty(), "grabImage on a grabbing camera");
    require(camera.close() == TevraCamera::OK, "close of a grabbing camera");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    camtest::setSimCameras(CAMERAS);
    deviceRecord gige{};
    deviceRecord usb3{};
    require(camtest::simDeviceRecord("FZ-GIGE", gige) && camtest::simDeviceRecord("FZ-USB3-LONGER-SERIAL", usb3),
            "simulated cameras listed");

    FuzzedDataProvider in(data, size);
    const std::uint32_t count =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 300) : in.ConsumeIntegral<std::uint32_t>();
    const std::size_t slots = in.ConsumeIntegralInRange<std::size_t>(0, CAM_MAX_DEVICES + 4);
    std::vector<deviceRecord> records;
    records.reserve(slots);
    std::vector<const deviceRecord*> pointers;
    for (std::size_t i = 0; i < slots && in.remaining_bytes() > 0; ++i) {
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            pointers.push_back(nullptr);
            continue;
        }
        records.push_back(fuzzedRecord(in, gige, usb3));
        pointers.push_back(&records.back());
    }
    camtest::setRawDeviceList(count, pointers);

    auto camera = fuzzsupport::newCamera();

    std::vector<std::string> serials{"kept"};
    const Status listed = camera->enumerateDevices(serials);
    require(listed == TevraCamera::OK || listed == TevraCamera::NO_DEVICE, "enumerateDevices status");
    require(serials.front() == "kept", "enumerateDevices keeps what the vector held");
    if (listed == TevraCamera::OK) {
        require(serials.size() == 1 + std::min<std::uint32_t>(count, CAM_MAX_DEVICES), "one serial per listed slot");
        for (const auto& serial : serials) {
            require(serial.size() <= CAM_USB3_SERIAL_SIZE, "serial longer than its record's array");
            require(serial.find('\0') == std::string::npos, "serial with a NUL inside");
        }
    } else {
        require(serials.size() == 1 && count == 0, "NO_DEVICE only for an empty list");
    }

    for (int attempt = 0; attempt < 3 && in.remaining_bytes() > 0; ++attempt) {
        std::string serial;
        if (serials.size() > 1 && in.ConsumeBool()) {
            serial = serials[in.ConsumeIntegralInRange<std::size_t>(1, serials.size() - 1)];
        } else {
            serial = in.ConsumeRandomLengthString(80);
            serial = serial.c_str();  // what a host passes is a C string: up to the first NUL
        }
        const Status opened = camera->open(serial.c_str());
        require(opened == TevraCamera::OK || opened == TevraCamera::NOT_FOUND || opened == TevraCamera::NO_DEVICE ||
                    opened == TevraCamera::OPEN_FAILED || camIsLibraryCode(opened),
                "open status");
        if (opened == TevraCamera::OK) {
            require(camera->getSerialNumber() == serial, "serial of the opened camera");
            require(camtest::counters().devicesOpen == 1, "an opened camera is open in the library");
            useOpenCamera(*camera);
        } else {
            require(camtest::counters().handlesAlive == 0, "a refused open holds no handle");
        }
    }
    camera.reset();
    fuzzsupport::requireNothingLeft();
    camtest::reset();
    return 0;
}
