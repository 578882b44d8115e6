#include "GrabbedFrame.h"

#include <tevrahost/PixelFormatNames.h>

namespace py = pybind11;

namespace tevrapy {
namespace {

// Chunks by name: integers as int, floats as float.
py::dict chunksOf(const tevra::FrameInfo& info) {
    py::dict chunks;
    for (const tevra::ChunkValue& chunk : info.chunks) {
        chunks[py::str(chunk.name)] = chunk.isFloat ? py::object(py::float_(chunk.real)) : py::int_(chunk.integer);
    }
    return chunks;
}

}  // namespace

void registerGrabbedFrame(py::module_& module) {
    py::class_<GrabbedFrame>(module, "GrabbedFrame", "A frame with its information, as Camera.grab_frame() returns it.")
        .def_readonly("image", &GrabbedFrame::image, "The image, as grab() returns it.")
        .def_property_readonly(
            "frame_id", [](const GrabbedFrame& frame) { return frame.info.frameId; },
            "The camera's frame id, rising by one per frame it sent (GigE Vision's 16-bit block ids\n"
            "go on past 65535).")
        .def_property_readonly(
            "device_timestamp_ns",
            [](const GrabbedFrame& frame) -> py::object {
                if (!frame.info.hasDeviceTimestamp) return py::none();
                return py::int_(frame.info.deviceTimestampNs);
            },
            "The camera's timestamp of the frame in nanoseconds; None when the camera gives none.")
        .def_property_readonly(
            "host_timestamp_ns", [](const GrabbedFrame& frame) { return frame.info.hostMonotonicNs; },
            "When the host received the frame, on the monotonic clock (time.monotonic_ns()).")
        .def_property_readonly(
            "host_realtime_ns", [](const GrabbedFrame& frame) { return frame.info.hostRealtimeNs; },
            "When the host received the frame, on the wall clock (time.time_ns()).")
        .def_property_readonly(
            "lost", [](const GrabbedFrame& frame) { return frame.info.lostSincePrevious; },
            "Frames the camera sent since the previous grab_frame() that never arrived (by gaps in\n"
            "the ids); 0 for the first frame after start().")
        .def_property_readonly(
            "width", [](const GrabbedFrame& frame) { return frame.info.width; }, "Width as the camera sent it.")
        .def_property_readonly(
            "height", [](const GrabbedFrame& frame) { return frame.info.height; }, "Height as the camera sent it.")
        .def_property_readonly(
            "pixel_format",
            [](const GrabbedFrame& frame) { return tevra::pixelFormatCodeName(frame.info.pixelFormat); },
            "The PFNC name of the format the camera sent ('Mono8', 'BayerRG12', ...).")
        .def_property_readonly(
            "chunks", [](const GrabbedFrame& frame) { return chunksOf(frame.info); },
            "The chunk data the camera sent with the frame, by name without the 'Chunk' prefix\n"
            "({'ExposureTime': 5000.0, 'Gain': 6.0, ...}); {} when it sends none.")
        .def("__repr__", [](const GrabbedFrame& frame) {
            return "<GrabbedFrame id " + std::to_string(frame.info.frameId) + ", " + std::to_string(frame.info.width) +
                   "x" + std::to_string(frame.info.height) + " " + tevra::pixelFormatCodeName(frame.info.pixelFormat) +
                   ", lost " + std::to_string(frame.info.lostSincePrevious) + ">";
        });
}

}  // namespace tevrapy
