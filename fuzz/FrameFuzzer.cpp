// Arbitrary frame records from the camera library: any pixel type, width and
// height, null buffers, buffers shorter or longer than the frame. Each record is
// injected into a grabbing simulated camera and fetched by one of the five frame
// operations of the interface.
//
// Promises checked: grabImage and triggerGrabImage return 0 with an image of the
// frame's size and type (and the frame's bytes, for formats that are copied),
// or FRAME_UNCONVERTIBLE with the image untouched; the three queries report the frame's fields; every buffer is
// handed back; nothing is left behind.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "FuzzSupport.h"

using fuzzsupport::require;

namespace {

constexpr const char* kSerial = "FZ-FRAMES";
constexpr const char* kCameras = "gige:FZ-FRAMES:24x10:0";
constexpr int kSimWidth = 24;
constexpr int kSimHeight = 10;
constexpr std::int64_t kMaxBuffer = 1 << 18;  // bytes of an injected buffer, to keep each input fast
constexpr std::uint8_t kInjectedByte = 0x5A;  // what an injected buffer holds

enum class Operation { Grab, TriggerGrab, FrameNumber, Width, Height };

// The formats the interface converts, written out here on their own (not taken
// from the library) so that the fuzzer checks the library against them.
struct Format {
    std::uint32_t pixelType;
    unsigned frameBits;  // bits of one pixel in the frame
    int imageType;
    bool evenWidthOnly;
    bool bytesCopied;  // the image holds the frame's bytes as they are (a constant frame stays constant)
};

constexpr Format kFormats[] = {
    {CAM_PIXEL_MONO8, 8, CV_8UC1, false, true},           {CAM_PIXEL_MONO10, 16, CV_16UC1, false, true},
    {CAM_PIXEL_MONO12, 16, CV_16UC1, false, true},        {CAM_PIXEL_MONO16, 16, CV_16UC1, false, true},
    {CAM_PIXEL_MONO10P, 10, CV_16UC1, false, false},      {CAM_PIXEL_MONO12P, 12, CV_16UC1, false, false},
    {CAM_PIXEL_MONO12PACKED, 12, CV_16UC1, false, false}, {CAM_PIXEL_RGB8, 24, CV_8UC3, false, true},
    {CAM_PIXEL_BGR8, 24, CV_8UC3, false, true},           {CAM_PIXEL_BAYERRG8, 8, CV_8UC3, false, false},
    {CAM_PIXEL_BAYERGR8, 8, CV_8UC3, false, false},       {CAM_PIXEL_BAYERGB8, 8, CV_8UC3, false, false},
    {CAM_PIXEL_BAYERBG8, 8, CV_8UC3, false, false},       {CAM_PIXEL_BAYERRG10, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERGB12, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERBG16, 16, CV_16UC3, false, false},
    {CAM_PIXEL_YUV422_8, 16, CV_8UC3, true, false},       {CAM_PIXEL_YUV422_8_UYVY, 16, CV_8UC3, true, false},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

const Format* formatOf(std::uint32_t pixelType) {
    for (const auto& format : kFormats) {
        if (format.pixelType == pixelType) return &format;
    }
    return nullptr;
}

// Bytes a frame needs: its format's bits, rounded up; one a pixel for a type
// the interface does not convert.
std::int64_t neededBytes(const camtest::RawFrame& frame) {
    const std::int64_t pixels = std::int64_t{frame.width} * frame.height;
    const Format* format = formatOf(frame.pixelType);
    return format == nullptr ? pixels : (pixels * format->frameBits + 7) / 8;
}

camtest::RawFrame fuzzedFrame(FuzzedDataProvider& in) {
    camtest::RawFrame frame;
    frame.pixelType = in.ConsumeBool() ? kFormats[in.ConsumeIntegralInRange<int>(0, kFormatCount - 1)].pixelType
                                       : in.ConsumeIntegral<std::uint32_t>();
    frame.width =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint16_t>(0, 64) : in.ConsumeIntegral<std::uint16_t>();
    frame.height =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint16_t>(0, 64) : in.ConsumeIntegral<std::uint16_t>();
    frame.frameNumber = in.ConsumeIntegral<std::uint32_t>();
    frame.nullBuffer = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::int64_t exact = neededBytes(frame);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: frame.bufferBytes = kMaxBuffer; break;
        case 1: frame.bufferBytes = in.ConsumeIntegralInRange<std::int64_t>(-3, kMaxBuffer); break;
        case 2: frame.bufferBytes = exact > 0 && exact <= kMaxBuffer ? exact - 1 : 0; break;
        default: frame.bufferBytes = exact < kMaxBuffer ? exact : kMaxBuffer; break;
    }
    if (frame.nullBuffer && in.ConsumeBool()) frame.bufferBytes = in.ConsumeIntegral<std::int64_t>();
    return frame;
}

// Whether the interface can turn this frame into an image.
bool convertible(const camtest::RawFrame& frame) {
    const Format* format = formatOf(frame.pixelType);
    if (format == nullptr || frame.nullBuffer || frame.width == 0 || frame.height == 0) return false;
    if (format->evenWidthOnly && frame.width % 2 != 0) return false;
    // -1: the simulator sizes the buffer itself, 3 bytes a pixel for RGB8, 1 otherwise.
    const std::int64_t pixels = std::int64_t{frame.width} * frame.height;
    const std::int64_t held =
        frame.bufferBytes == -1 ? pixels * (frame.pixelType == CAM_PIXEL_RGB8 ? 3 : 1) : frame.bufferBytes;
    return held >= neededBytes(frame);
}

bool allBytesAre(const cv::Mat& image, std::uint8_t value) {
    const std::size_t bytes = image.total() * image.elemSize();
    for (std::size_t i = 0; i < bytes; ++i) {
        if (image.data[i] != value) return false;
    }
    return true;
}

void checkImage(Status status, const camtest::RawFrame& frame, bool injected, const cv::Mat& before,
                const cv::Mat& image) {
    if (!injected) {
        // A simulated frame of the camera: Mono8 at the camera's size.
        require(status == TevraCamera::OK, "a simulated frame is converted");
        require(image.rows == kSimHeight && image.cols == kSimWidth && image.type() == CV_8UC1,
                "simulated frame's image");
        return;
    }
    if (!convertible(frame)) {
        require(status == TevraCamera::FRAME_UNCONVERTIBLE, "an unusable frame is FRAME_UNCONVERTIBLE");
        require(image.data == before.data && image.rows == before.rows && image.cols == before.cols &&
                    image.type() == before.type(),
                "an unusable frame leaves the image untouched");
        return;
    }
    const Format& format = *formatOf(frame.pixelType);
    require(status == TevraCamera::OK, "a usable frame is converted");
    require(image.rows == frame.height && image.cols == frame.width, "image has the frame's size");
    require(image.type() == format.imageType, "image has the frame's type");
    require(image.isContinuous(), "image is continuous");
    if (format.bytesCopied) require(allBytesAre(image, kInjectedByte), "image holds the frame's bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    camtest::setSimCameras(kCameras);
    FuzzedDataProvider in(data, size);

    auto camera = TevraCamera::createInstance(HaiKang);
    require(camera != nullptr, "createInstance(HaiKang)");
    require(camera->open(kSerial) == TevraCamera::OK, "open the simulated camera");
    require(camera->setTriggerMode(0) == TevraCamera::OK, "free-running");
    require(camera->startGrabbing() == TevraCamera::OK, "startGrabbing");

    cv::Mat image;
    for (int round = 0; round < 16 && in.remaining_bytes() > 0; ++round) {
        const camtest::RawFrame frame = fuzzedFrame(in);
        const bool injected = camtest::injectFrame(kSerial, frame) == CAM_OK;
        if (!injected) require(frame.bufferBytes < -1 || !frame.nullBuffer, "a null buffer is always injected");

        const auto operation = static_cast<Operation>(in.ConsumeIntegralInRange<int>(0, 4));
        const cv::Mat before = image;
        std::uint64_t value = 0;
        Status status = TevraCamera::OK;
        switch (operation) {
            case Operation::Grab:
                status = camera->grabImage(image);
                checkImage(status, frame, injected, before, image);
                break;
            case Operation::TriggerGrab:
                status = camera->triggerGrabImage(image);
                checkImage(status, frame, injected, before, image);
                break;
            case Operation::FrameNumber:
                status = camera->getFrameNumber(value);
                require(status == TevraCamera::OK, "getFrameNumber");
                if (injected) require(value == frame.frameNumber, "getFrameNumber reports the frame's number");
                break;
            case Operation::Width:
                status = camera->getWidth(value);
                require(status == TevraCamera::OK, "getWidth");
                require(value == (injected ? frame.width : kSimWidth), "getWidth reports the frame's width");
                break;
            case Operation::Height:
                status = camera->getHeight(value);
                require(status == TevraCamera::OK, "getHeight");
                require(value == (injected ? frame.height : kSimHeight), "getHeight reports the frame's height");
                break;
        }
        require(camtest::counters().buffersLent == 0, "the frame went back to the library");
    }
    require(camera->close() == TevraCamera::OK, "close");
    camera.reset();
    fuzzsupport::requireNothingLeft();
    camtest::reset();
    return 0;
}
