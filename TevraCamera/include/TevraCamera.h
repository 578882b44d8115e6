#pragma once

// TevraCamera: one abstract interface to industrial GigE Vision and USB3 Vision
// cameras. A host programs against this header alone.
//
// Usual order of calls:
//   auto camera = TevraCamera::createInstance(HaiKang);
//   camera->enumerateDevices(serials);
//   camera->open(serial);
//   camera->initCamera();            // and any setters
//   camera->startGrabbing();
//   camera->grabImage(image);        // or triggerGrabImage(image), any number of times
//   camera->stopGrabbing();
//   camera->close();
//   camera.reset();
//
// The library never throws (only a failed memory allocation can) and runs on
// the caller's thread. One camera object is driven by one thread at a time;
// separate objects share nothing and may be driven from separate threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#if defined(TEVRACAMERA_BUILDING)
#define TEVRACAMERA_API __attribute__((visibility("default")))
#else
#define TEVRACAMERA_API
#endif

// Back-end selector of the factory.
enum E_CameraType : int {
    HaiKang = 0,
};

// Every operation returns a Status, except getSerialNumber and the two float
// queries. 0 is success. Negative values:
//   -1        NOT_FOUND            no attached camera has the serial, or a selector
//                                  is outside the accepted values
//   -2        OPEN_FAILED          the camera could not be opened (see open)
//   -3        FRAME_UNCONVERTIBLE  a frame arrived but could not be converted into
//                                  an image (unsupported pixel type, null buffer,
//                                  zero size, odd-width YUV, buffer shorter than
//                                  the frame; see grabImage)
//   -97999    NO_DEVICE            discovery failed or found no camera
//   other     a camera-library failure: a 32-bit code with the high bit set,
//             sign-extended (0x80000004 reads as -2147483644). Its low 32 bits are
//             the library's code. Two of them a host will want to tell apart:
//             TIMEOUT      no frame within the fetch time-out (the camera is
//                          slow, untriggered, or paused)
//             DEVICE_LOST  the camera stopped answering (unplugged, powered
//                          off, network gone): every operation of the object
//                          returns it at once from then on, except
//                          stopGrabbing and close, which release the camera
//                          and return 0. Open it again once it is back.
using Status = std::int64_t;

// A pixel format that setPixelFormat selects by its PFNC code (the GenICam
// pixel format naming convention's 32-bit value, the same on every camera).
struct TevraPixelFormat {
    const char* name;  // the PFNC name, as cameras spell the PixelFormat entry
    int code;          // the PFNC code
};

// Every format grabImage converts, in the order of its table; each is
// selectable by code with setPixelFormat.
constexpr TevraPixelFormat TEVRA_PIXEL_FORMATS[] = {
    {"Mono8", 0x01080001},     {"Mono10", 0x01100003},    {"Mono12", 0x01100005},        {"Mono16", 0x01100007},
    {"Mono10p", 0x010A0046},   {"Mono12p", 0x010C0047},   {"Mono12Packed", 0x010C0006},  {"BayerGR8", 0x01080008},
    {"BayerRG8", 0x01080009},  {"BayerGB8", 0x0108000A},  {"BayerBG8", 0x0108000B},      {"BayerGR10", 0x0110000C},
    {"BayerRG10", 0x0110000D}, {"BayerGB10", 0x0110000E}, {"BayerBG10", 0x0110000F},     {"BayerGR12", 0x01100010},
    {"BayerRG12", 0x01100011}, {"BayerGB12", 0x01100012}, {"BayerBG12", 0x01100013},     {"BayerGR16", 0x0110002E},
    {"BayerRG16", 0x0110002F}, {"BayerGB16", 0x01100030}, {"BayerBG16", 0x01100031},     {"RGB8", 0x02180014},
    {"BGR8", 0x02180015},      {"YUV422_8", 0x02100032},  {"YUV422_8_UYVY", 0x0210001F},
};

// One camera: the 23 operations, the factory and the status codes (Status).
class TEVRACAMERA_API TevraCamera {
public:
    // The interface's own status codes (see Status).
    static constexpr Status OK = 0;
    static constexpr Status NOT_FOUND = -1;
    static constexpr Status OPEN_FAILED = -2;
    static constexpr Status FRAME_UNCONVERTIBLE = -3;
    static constexpr Status NO_DEVICE = -97999;

    // Sentinel handle code of a close without a handle (0x80000000, sign-extended).
    static constexpr Status NO_HANDLE = -2147483648LL;
    // Camera-library codes, sign-extended: 0x80000012 and 0x80000014.
    static constexpr Status TIMEOUT = -2147483630LL;
    static constexpr Status DEVICE_LOST = -2147483628LL;

    // What statusName gives a camera-library code this header does not name.
    static constexpr const char* LIBRARY_CODE_NAME = "camera library error";

    // The name of a status as this header gives it ("OK", "TIMEOUT", ...);
    // LIBRARY_CODE_NAME for any other camera-library code, "unknown status"
    // for a value no operation returns. Never null.
    static const char* statusName(Status status) {
        switch (status) {
            case OK: return "OK";
            case NOT_FOUND: return "NOT_FOUND";
            case OPEN_FAILED: return "OPEN_FAILED";
            case FRAME_UNCONVERTIBLE: return "FRAME_UNCONVERTIBLE";
            case NO_DEVICE: return "NO_DEVICE";
            case NO_HANDLE: return "NO_HANDLE";
            case TIMEOUT: return "TIMEOUT";
            case DEVICE_LOST: return "DEVICE_LOST";
            default: return isLibraryCode(status) ? LIBRARY_CODE_NAME : "unknown status";
        }
    }

    // Whether a status is a camera-library code (NO_HANDLE, TIMEOUT and
    // DEVICE_LOST included) rather than one of the interface's own.
    static constexpr bool isLibraryCode(Status status) {
        return status < 0 && status >= NO_HANDLE && status != NOT_FOUND && status != OPEN_FAILED &&
               status != FRAME_UNCONVERTIBLE && status != NO_DEVICE;
    }

    // Selectors of setPixelFormat, setTriggerMode and setTriggerSource.
    static constexpr int PIXEL_FORMAT_MONO8 = 0;
    static constexpr int PIXEL_FORMAT_RGB8 = 1;
    static constexpr int TRIGGER_MODE_OFF = 0;
    static constexpr int TRIGGER_MODE_ON = 1;
    static constexpr int TRIGGER_SOURCE_SOFTWARE = 0;
    static constexpr int TRIGGER_SOURCE_LINE0 = 1;
    static constexpr int TRIGGER_SOURCE_LINE2 = 2;
    static constexpr int TRIGGER_SOURCE_LINE3 = 3;
    static constexpr int TRIGGER_SOURCE_13 = 4;  // the camera's trigger source 13

    // A new camera object for the given back end, or an empty pointer for an
    // unknown type. Each call yields an independent object.
    static std::shared_ptr<TevraCamera> createInstance(E_CameraType type);

    // Member-wise; the interface holds no data, so these copy nothing.
    TevraCamera(const TevraCamera&);
    TevraCamera& operator=(const TevraCamera&);
    virtual ~TevraCamera();

    // Appends the serial of every attached GigE and USB3 camera, in the camera
    // library's listing order (the vector is not cleared). 0, or NO_DEVICE.
    virtual Status enumerateDevices(std::vector<std::string>& serials) = 0;

    // Opens the camera whose serial equals `serial` exactly (case-sensitive).
    // 0 when fully open; NOT_FOUND for an unknown serial or a null pointer;
    // NO_DEVICE when discovery finds nothing; OPEN_FAILED when the library will
    // not create or open the handle, when this object already holds one, or for a
    // camera of an unknown transport; a library code when the GigE packet size
    // cannot be applied (the camera is released again).
    virtual Status open(const char* serial) = 0;

    // Cameras that keep triggers and gain per selector entry: every trigger
    // operation (initCamera, triggerSoftware, triggerGrabImage, setTriggerMode,
    // setTriggerSource, setTriggerDelay) addresses the frame-start trigger
    // (TriggerSelector FrameStart, else FrameBurstStart, AcquisitionStart,
    // ExposureStart), and setTriggerMode, initCamera and startGrabbing turn
    // every other trigger off, so that one software trigger or line pulse
    // gives one frame and free-running runs, whatever another program left on
    // (an AcquisitionStart or FrameBurstStart trigger). setGain and getGain
    // address GainSelector All, else AnalogAll. The selectors stay on those
    // entries; a read-only selector is left as it is.

    // Default set-up: trigger on, trigger source Line0, RGB8 pixels. Refusals are
    // logged as warnings; always returns 0.
    virtual Status initCamera() = 0;

    // The serial of the last fully successful open (kept after close).
    virtual std::string getSerialNumber() = 0;

    // Each fetches one frame (1000 ms time-out), reports one value of it and hands
    // the frame back. value is 0 when the fetch fails; the library's status then.
    virtual Status getFrameNumber(std::uint64_t& value) = 0;
    virtual Status getWidth(std::uint64_t& value) = 0;
    virtual Status getHeight(std::uint64_t& value) = 0;

    // Fetches one frame (1000 ms time-out) into `image`, by the frame's pixel format:
    //   Mono8                                 CV_8UC1
    //   Mono10, Mono12, Mono16                CV_16UC1, values as sent: not scaled
    //                                         (a Mono10 pixel is 0..1023)
    //   Mono10p, Mono12p, Mono12Packed        CV_16UC1, unpacked, values as sent
    //   RGB8, BGR8                            CV_8UC3, blue-green-red order
    //   BayerRG8, BayerGR8, BayerGB8,         CV_8UC3 blue-green-red, demosaiced
    //   BayerBG8                              (bilinear; rows spread over OpenCV's
    //                                         threads as the host set them with
    //                                         cv::setNumThreads)
    //   Bayer{RG,GR,GB,BG}{10,12,16}          CV_16UC3 blue-green-red, demosaiced,
    //                                         values as sent
    //   YUV422_8, YUV422_8_UYVY               CV_8UC3 blue-green-red (full-range
    //                                         BT.601); even widths only
    // 0; the library's status when no frame came (image untouched);
    // FRAME_UNCONVERTIBLE for a frame that cannot be converted: any other pixel
    // format, a null buffer, a zero width or height, an odd-width YUV frame, or a
    // buffer shorter than the format needs (image untouched). The camera
    // library's buffer is only read. `image` is reused when the host owns its
    // buffer outright (a plain cv::Mat allocation that no other cv::Mat or UMat
    // refers to) and it is continuous, of the frame's size and type; otherwise it
    // gets a fresh one.
    virtual Status grabImage(cv::Mat& image) = 0;

    // Fires the software trigger (3 attempts, 20 ms pause after each refusal),
    // then fetches one frame (at most 3 attempts of 1000 ms) into `image` as
    // grabImage does. The last refused trigger's or last failed fetch's status.
    virtual Status triggerGrabImage(cv::Mat& image) = 0;

    // Stops grabbing, then closes the device opened by a fully successful open.
    // 0 when there is nothing to close; the library's status otherwise.
    virtual Status close() = 0;

    // Do nothing; always 0.
    virtual Status reserved1() = 0;
    virtual Status reserved2() = 0;

    // Start or stop acquisition; the library's status. stopGrabbing returns 0
    // without a library call when not grabbing.
    virtual Status startGrabbing() = 0;
    virtual Status stopGrabbing() = 0;

    // Executes "TriggerSoftware" once; the library's status.
    virtual Status triggerSoftware() = 0;

    // PIXEL_FORMAT_MONO8 (0) or PIXEL_FORMAT_RGB8 (1; a camera without RGB8
    // gets BGR8, else its Bayer 8-bit format, else YUV 4:2:2, logged once as a
    // warning). Beyond these two, the PFNC code of any format of
    // TEVRA_PIXEL_FORMATS selects that format, matched by code whatever the
    // camera calls the entry (older cameras say RGB8Packed); the RGB8 code
    // behaves as 1. A camera that refuses the format or lacks it is logged as
    // a warning, as is any other value (nothing is written then). Always
    // returns 0.
    virtual Status setPixelFormat(int format) = 0;

    // TRIGGER_MODE_OFF (0) or TRIGGER_MODE_ON (1); NOT_FOUND for other values;
    // the library's status.
    virtual Status setTriggerMode(int mode) = 0;

    // TRIGGER_SOURCE_SOFTWARE (0), _LINE0 (1), _LINE2 (2), _LINE3 (3) or _13 (4,
    // the camera's source 13); NOT_FOUND for other values; the library's status. A line also gets TriggerActivation
    // RisingEdge and LineMode Input (under its LineSelector entry) where the camera has them; a source the camera lacks
    // is refused with a warning that lists the sources it offers.
    virtual Status setTriggerSource(int selector) = 0;

    // Current exposure time in microseconds; 0.0 on failure.
    virtual float getExposureTime() = 0;

    // Timed exposure, auto exposure off, then the time in microseconds. Stops at
    // the first refusal and returns its status.
    virtual Status setExposureTime(float value) = 0;

    // Delay between trigger and exposure in milliseconds; the library's status.
    virtual Status setTriggerDelay(int milliseconds) = 0;

    // Auto gain off, then the gain. Stops at the first refusal and returns it.
    virtual Status setGain(float value) = 0;

    // Current gain; 0.0 on failure (logged).
    virtual float getGain() = 0;

protected:
    TevraCamera();
};
