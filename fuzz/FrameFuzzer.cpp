// Arbitrary frame records from the camera library: any pixel type, width and
// height, null buffers, buffers shorter or longer than the frame. Each record is
// injected into a grabbing simulated camera and fetched by one of the five frame
// operations of the interface.
//
// Every real buffer holds at most kMaxBuffer (256 KiB), those the simulator sizes
// itself included (their frames lose rows to fit), so that no image exceeds
// 768 KiB (three bytes out for each byte in, at worst) and one input needs a few
// megabytes at most.
//
// Each buffer holds bytes of the input (then 0x5A), at an odd address or not;
// the host's image is the one the previous round left.
//
// Promises checked: grabImage and triggerGrabImage return 0 with an image of
// the frame's size and type that is the reference conversion's
// (ReferenceConversion.h), in the host's own image when it had that shape, or
// FRAME_UNCONVERTIBLE with the image untouched; the three queries report the
// frame's fields; every buffer is handed back; nothing is left behind.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "FrameFormats.h"
#include "FuzzSupport.h"
#include "ReferenceConversion.h"

using frameformats::Format;
using frameformats::formatOf;
using frameformats::kFormatCount;
using frameformats::kFormats;
using fuzzsupport::require;

namespace {

constexpr const char* kSerial = "FZ-FRAMES";
constexpr const char* kCameras = "gige:FZ-FRAMES:24x10:0";
constexpr int kSimWidth = 24;
constexpr int kSimHeight = 10;
constexpr std::int64_t kMaxBuffer = 1 << 18;  // bytes of any injected buffer, to keep each input small and fast
constexpr std::uint8_t kFill = 0x5A;          // what an injected buffer holds beyond its content
constexpr std::size_t kMaxContent = 1 << 13;  // bytes of content from the input, at most

enum class Operation { Grab, TriggerGrab, FrameNumber, Width, Height };

// Bytes a frame needs: its format's bits, rounded up; one a pixel for a type
// the interface does not convert.
std::int64_t neededBytes(const camtest::RawFrame& frame) {
    const std::int64_t pixels = std::int64_t{frame.width} * frame.height;
    const Format* format = formatOf(frame.pixelType);
    return format == nullptr ? pixels : (pixels * format->frameBits + 7) / 8;
}

// Bytes of the buffer the simulator gives a frame injected with bufferBytes -1:
// 3 a pixel for RGB8, 1 otherwise.
std::int64_t simulatorSizedBytes(const camtest::RawFrame& frame) {
    return std::int64_t{frame.width} * frame.height * (frame.pixelType == CAM_PIXEL_RGB8 ? 3 : 1);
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
    frame.bufferOffset = in.ConsumeIntegralInRange<unsigned>(0, 3);
    frame.content = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, kMaxContent));
    // A buffer the simulator sizes stays within kMaxBuffer too: the frame keeps
    // its width and loses rows (one row of the widest RGB8 frame still fits).
    if (frame.bufferBytes == -1 && simulatorSizedBytes(frame) > kMaxBuffer) {
        const std::int64_t rowBytes = simulatorSizedBytes(frame) / frame.height;
        frame.height = static_cast<std::uint16_t>(kMaxBuffer / rowBytes);
    }
    return frame;
}

// Whether the interface can turn this frame into an image.
bool convertible(const camtest::RawFrame& frame) {
    const Format* format = formatOf(frame.pixelType);
    if (format == nullptr || frame.nullBuffer || frame.width == 0 || frame.height == 0) return false;
    if (format->evenWidthOnly && frame.width % 2 != 0) return false;
    const std::int64_t held = frame.bufferBytes == -1 ? simulatorSizedBytes(frame) : frame.bufferBytes;
    return held >= neededBytes(frame);
}

// The buffer's bytes as the camera library lends them: the content, then the fill.
std::vector<std::uint8_t> lentBytes(const camtest::RawFrame& frame) {
    const std::int64_t held = frame.bufferBytes == -1 ? simulatorSizedBytes(frame) : frame.bufferBytes;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(held), kFill);
    std::copy_n(frame.content.begin(), std::min(bytes.size(), frame.content.size()), bytes.begin());
    return bytes;
}

bool vectorKernels() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The host's image before a call, without holding its buffer: a second owner
// would keep the library from reusing it.
struct ImageShape {
    const std::uint8_t* data;
    int rows;
    int cols;
    int type;
    bool reusable;  // of the frame's shape and type, owned by the host alone

    explicit ImageShape(const cv::Mat& image)
        : data(image.data),
          rows(image.rows),
          cols(image.cols),
          type(image.type()),
          reusable(image.u != nullptr && image.u->refcount == 1 && image.isContinuous()) {}
};

void checkImage(Status status, const camtest::RawFrame& frame, bool injected, const ImageShape& before,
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
                    image.type() == before.type,
                "an unusable frame leaves the image untouched");
        return;
    }
    const Format& format = *formatOf(frame.pixelType);
    require(status == TevraCamera::OK, "a usable frame is converted");
    require(image.rows == frame.height && image.cols == frame.width, "image has the frame's size");
    require(image.type() == format.imageType, "image has the frame's type");
    require(image.isContinuous(), "image is continuous");
    if (before.reusable && before.rows == image.rows && before.cols == image.cols && before.type == image.type()) {
        require(image.data == before.data, "the host's own image of the frame's shape is reused");
    }
    cv::Mat reference;
    const std::vector<std::uint8_t> bytes = lentBytes(frame);
    if (!referenceconversion::referenceImage(format, bytes.data(), frame.height, frame.width, reference)) return;
    const double allowed = referenceconversion::approximate(format, vectorKernels()) ? 1 : 0;
    require(cv::norm(image, reference, cv::NORM_INF) <= allowed, "image is the reference conversion's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    camtest::setSimCameras(kCameras);
    auto camera = fuzzsupport::newCamera();
    require(camera->open(kSerial) == TevraCamera::OK, "open the simulated camera");
    require(camera->setTriggerMode(0) == TevraCamera::OK, "free-running");
    require(camera->startGrabbing() == TevraCamera::OK, "startGrabbing");

    FuzzedDataProvider in(data, size);

    cv::Mat image;
    for (int round = 0; round < 16 && in.remaining_bytes() > 0; ++round) {
        const camtest::RawFrame frame = fuzzedFrame(in);
        const bool injected = camtest::injectFrame(kSerial, frame) == CAM_OK;
        if (!injected) require(frame.bufferBytes < -1 || !frame.nullBuffer, "a null buffer is always injected");

        const auto operation = static_cast<Operation>(in.ConsumeIntegralInRange<int>(0, 4));
        const ImageShape before(image);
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
