#pragma once

// Extensions beyond the 23 operations of TevraCamera: each frame together with
// its information (frame id, timestamps, chunk data), every feature of the
// camera by name, and what discovery knows of each camera.
//
// They are free functions over a camera object from TevraCamera::createInstance.
// The 23 operations keep their signatures and meaning, and a host that does not
// include this header needs no rebuild. The rules of TevraCamera.h hold here
// too: nothing throws, everything runs on the caller's thread, and one camera
// object is driven by one thread at a time.
//
// Status values are those of TevraCamera.h, plus UNSUPPORTED for an object this
// library did not create. Whenever a call of this header is refused,
// lastRefusal(camera) gives one sentence that names the feature, the value
// asked for and what the camera allows (its range, increment or entries), e.g.
//   Width=999999 refused: outside 16..2448 (increment 8)

#include <cstdint>
#include <string>
#include <vector>

#include "TevraCamera.h"

namespace tevra {

// The object was not made by this library's createInstance.
constexpr Status UNSUPPORTED = -4;

// ---------------------------------------------------------------------------
// Frame information

// One value of the chunk data a camera appends to a frame (where the camera
// sends chunks and they are enabled: ChunkModeActive, ChunkSelector,
// ChunkEnable). `name` is the chunk feature without its "Chunk" prefix
// ("Timestamp", "FrameID", "ExposureTime", "Gain", "LineStatusAll", ...).
// Integer chunks hold `integer` (and `real` the same value as a double);
// float chunks hold `real` (and `integer` it rounded toward zero).
struct ChunkValue {
    std::string name;          // without the "Chunk" prefix
    bool isFloat = false;      // a float chunk
    std::int64_t integer = 0;  // the integer value
    double real = 0.0;         // the float value
};

// What a frame carries besides its pixels.
struct FrameInfo {
    // The camera's frame id, unwrapped to 64 bits: GigE Vision's 16-bit block
    // ids continue past 65535 as 65536, 65537, ...; USB3 Vision's 64-bit ids
    // as sent. Rises by one per frame the camera sent.
    std::uint64_t frameId = 0;
    // The camera's timestamp of the frame in nanoseconds, converted with the
    // camera's tick frequency; hasDeviceTimestamp is false (and the value 0)
    // when the camera gives none.
    bool hasDeviceTimestamp = false;
    std::uint64_t deviceTimestampNs = 0;
    // When the host received the frame: the monotonic clock
    // (std::chrono::steady_clock, CLOCK_MONOTONIC) and the wall clock
    // (std::chrono::system_clock, since the Unix epoch), in nanoseconds.
    std::int64_t hostMonotonicNs = 0;
    std::int64_t hostRealtimeNs = 0;
    std::uint32_t width = 0;        // in pixels
    std::uint32_t height = 0;       // in pixels
    std::uint32_t pixelFormat = 0;  // PFNC code, as TEVRA_PIXEL_FORMATS gives them
    // Frames the camera sent (by their ids) that this host never delivered
    // since the previous frame this call returned after startGrabbing; 0 for
    // the first frame of a start.
    std::uint64_t lostSincePrevious = 0;
    std::vector<ChunkValue> chunks;  // the frame's chunk data, empty without chunks
};

// Fetches one frame into `image` exactly as grabImage does (same conversions,
// same statuses, same reuse of `image`), waiting up to `timeoutMs`, and fills
// `info`. On any failure `info` is left as it was.
TEVRACAMERA_API Status grabFrame(TevraCamera& camera, cv::Mat& image, FrameInfo& info, unsigned timeoutMs = 1000);

// triggerGrabImage with the frame's information.
TEVRACAMERA_API Status triggerGrabFrame(TevraCamera& camera, cv::Mat& image, FrameInfo& info);

// ---------------------------------------------------------------------------
// Features by name (GenICam feature names, as the camera's description spells
// them). Reading or writing a feature is only possible on an open camera.

// The GenICam interface type of a feature.
enum class FeatureType { Integer, Float, Enumeration, Boolean, String, Command, Register, Category };
// Whether a feature can be read and written now.
enum class FeatureAccess { NotAvailable, ReadOnly, WriteOnly, ReadWrite };
// The GenICam visibility level of a feature.
enum class FeatureVisibility { Beginner, Expert, Guru, Invisible };

// A feature as the camera's description gives it.
struct FeatureInfo {
    std::string name;                                            // the GenICam feature name
    std::string displayName;                                     // its display name
    std::string category;                                        // the category that lists it; empty for the root
    std::string tooltip;                                         // its tooltip, possibly empty
    FeatureType type = FeatureType::Integer;                     // its interface type
    FeatureAccess access = FeatureAccess::NotAvailable;          // as of now (locks and selectors count)
    FeatureVisibility visibility = FeatureVisibility::Beginner;  // its visibility level
};

// What a feature accepts now. Integer: intMinimum..intMaximum in steps of
// intIncrement (at least 1). Float: floatMinimum..floatMaximum, floatIncrement
// 0 when the camera sets none. Enumeration: the entries available now, by
// name. `unit` as the camera gives it ("us", "dB"), possibly empty.
struct FeatureRange {
    std::int64_t intMinimum = 0;       // integer: the smallest value
    std::int64_t intMaximum = 0;       // integer: the largest value
    std::int64_t intIncrement = 1;     // integer: the step
    double floatMinimum = 0.0;         // float: the smallest value
    double floatMaximum = 0.0;         // float: the largest value
    double floatIncrement = 0.0;       // float: the step, 0 for none
    std::string unit;                  // the unit, possibly empty
    std::vector<std::string> entries;  // enumeration: the entries available now
};

// Every feature of the open camera, categories included, in the order of its
// description (a category before what it lists).
TEVRACAMERA_API Status listFeatures(TevraCamera& camera, std::vector<FeatureInfo>& features);
// One feature's description, or its range now.
TEVRACAMERA_API Status getFeatureInfo(TevraCamera& camera, const char* name, FeatureInfo& info);
TEVRACAMERA_API Status getFeatureRange(TevraCamera& camera, const char* name, FeatureRange& range);

// Any readable feature as text: integers in decimal, floats in the shortest
// form that reads back to the same double, enumerations by entry name,
// booleans "true" / "false", strings as they are.
TEVRACAMERA_API Status getFeature(TevraCamera& camera, const char* name, std::string& value);
// Any writable feature from text, parsed by the feature's type as getFeature
// writes it (booleans also take 1/0, on/off). The camera's own value is kept
// when the text does not parse or the camera refuses it.
TEVRACAMERA_API Status setFeature(TevraCamera& camera, const char* name, const char* value);

// Features read and written by type; a feature of another type is refused.
TEVRACAMERA_API Status getIntFeature(TevraCamera& camera, const char* name, std::int64_t& value);
TEVRACAMERA_API Status setIntFeature(TevraCamera& camera, const char* name, std::int64_t value);
TEVRACAMERA_API Status getFloatFeature(TevraCamera& camera, const char* name, double& value);
TEVRACAMERA_API Status setFloatFeature(TevraCamera& camera, const char* name, double value);
TEVRACAMERA_API Status getBoolFeature(TevraCamera& camera, const char* name, bool& value);
TEVRACAMERA_API Status setBoolFeature(TevraCamera& camera, const char* name, bool value);
TEVRACAMERA_API Status getEnumFeature(TevraCamera& camera, const char* name, std::string& entry);
TEVRACAMERA_API Status setEnumFeature(TevraCamera& camera, const char* name, const char* entry);
TEVRACAMERA_API Status getStringFeature(TevraCamera& camera, const char* name, std::string& value);
TEVRACAMERA_API Status setStringFeature(TevraCamera& camera, const char* name, const char* value);
TEVRACAMERA_API Status executeCommand(TevraCamera& camera, const char* name);

// ---------------------------------------------------------------------------
// Cameras as discovery knows them, and opening without discovery

// A camera as discovery lists it.
struct CameraDescription {
    std::string serial;           // as enumerateDevices gives it
    std::string vendor;           // the maker's name
    std::string model;            // the model name
    std::string userName;         // DeviceUserID, possibly empty
    std::string transport;        // "GigE" or "USB3"; "unknown" (all else empty) for a record of neither
    std::string address;          // GigE: dotted IPv4; empty for USB3
    std::string macAddress;       // GigE: aa:bb:cc:dd:ee:ff; empty for USB3
    std::string firmwareVersion;  // possibly empty
};

// Every attached camera, one entry per serial that enumerateDevices lists, in
// its order.
// NO_DEVICE when discovery finds none.
TEVRACAMERA_API Status describeCameras(TevraCamera& camera, std::vector<CameraDescription>& cameras);

// What describeCameras says of the open camera, read from it without a
// discovery. The status of a closed camera's calls when it is not open.
TEVRACAMERA_API Status describeCamera(TevraCamera& camera, CameraDescription& description);

// Opens the GigE Vision camera at `address` (dotted IPv4) without discovery,
// with the same results as open(serial).
TEVRACAMERA_API Status openAddress(TevraCamera& camera, const char* address);

// ---------------------------------------------------------------------------
// Why an open failed

// The cause of a refused open, as lastOpenFailure gives it.
enum class OpenFailure {
    None,               // the last open succeeded or was not refused by the camera library
    NotReachable,       // the camera does not answer (gone, powered off, transport failure)
    HeldElsewhere,      // another handle, program or host holds the camera
    RefusedByCamera,    // the camera answered but would not be opened as asked
    BrokenDescription,  // its GenICam description cannot be evaluated (a cycle of
                        // links, an overlong chain, an impossible register size); the
                        // log line names the feature
    AlreadyOpen,        // this object holds a camera already (close it first)
};

// The cause of the last open(serial) of `camera` that returned OPEN_FAILED
// or a camera-library code; None after a successful open, NOT_FOUND or
// NO_DEVICE, or for an object this library did not make.
TEVRACAMERA_API OpenFailure lastOpenFailure(const TevraCamera& camera);

// ---------------------------------------------------------------------------

// The sentence of the last refused call of this header on `camera`; empty
// when none was refused since the object was made.
TEVRACAMERA_API std::string lastRefusal(const TevraCamera& camera);

}  // namespace tevra
