// The tevracamera module: list_cameras, Camera, CameraError and the status
// constants. The docstrings here and tevracamera.pyi describe the same API.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "CameraError.h"
#include "PyCamera.h"

namespace py = pybind11;
using tevrapy::PyCamera;

PYBIND11_MODULE(tevracamera, module) {
    module.doc() =
        "GigE Vision and USB3 Vision cameras through the TevraCamera library; frames as NumPy arrays.\n\n"
        "    import tevracamera\n"
        "    with tevracamera.Camera(tevracamera.list_cameras()[0]) as camera:\n"
        "        camera.init()\n"
        "        camera.trigger_source = 'software'\n"
        "        camera.start()\n"
        "        frame = camera.trigger_grab()   # (H, W, 3) uint8, BGR\n";

    tevrapy::registerCameraError(module);
    tevrapy::registerGrabbedFrame(module);

    module.def("list_cameras", &tevrapy::listCameras,
               "Serials of every attached camera, in the camera library's order; [] when there is none.");

    py::class_<PyCamera>(module, "Camera",
                         "An opened camera. Camera(serial) opens it (CameraError with NOT_FOUND for an unknown\n"
                         "serial); close() or the end of a with block closes it. Every failure raises CameraError.\n"
                         "One Camera may be shared by threads: their calls take turns.")
        .def(py::init<const std::string&, bool, double, double>(), py::arg("serial"), py::kw_only(),
             py::arg("reconnect") = false, py::arg("reconnect_timeout") = 30.0, py::arg("reconnect_interval") = 1.0,
             "Opens the camera. reconnect=True: when the camera is lost, grab and trigger_grab wait for it\n"
             "(looking for it every reconnect_interval seconds), open it again with the settings this\n"
             "object made, resume grabbing and fetch the frame, once per loss; they raise CameraError\n"
             "(DEVICE_LOST) only when it is not back within reconnect_timeout seconds (0: for ever).\n"
             "Ctrl-C ends the wait (KeyboardInterrupt). The lost and back lines go to the 'tevracamera'\n"
             "logger as warnings.")
        .def("close", &PyCamera::close, "Stops grabbing and closes the camera. Closing again does nothing.")
        .def("reopen", &PyCamera::reopen,
             "Closes the camera and opens it again by serial, once, applying the settings this object\n"
             "made (pixel format, trigger mode and source, exposure, gain, trigger delay) and grabbing\n"
             "again if it was started. CameraError when the camera is not there (NOT_FOUND, NO_DEVICE)\n"
             "or refuses a setting.")
        .def(
            "__enter__", [](PyCamera& camera) -> PyCamera& { return camera; }, py::return_value_policy::reference)
        .def(
            "__exit__",
            [](PyCamera& camera, const py::object&, const py::object&, const py::object&) { camera.close(); },
            "Closes the camera; an exception of the with block goes on.")
        .def("init", &PyCamera::init, "Default set-up: trigger mode on, trigger source 'line0', pixel format 'rgb8'.")
        .def("start", &PyCamera::start, "Starts acquisition.")
        .def("stop", &PyCamera::stop, "Stops acquisition (nothing happens when not grabbing).")
        .def("trigger", &PyCamera::trigger, "Fires the software trigger once.")
        .def("grab", &PyCamera::grab, py::arg("out") = py::none(),
             "Waits up to 1 s for the next frame. Without out: a new array, (H, W) uint8 for Mono8,\n"
             "(H, W, 3) uint8 in BGR order for colour, uint16 for 16-bit frames; it owns its buffer, so\n"
             "later grabs never change it. With out: the frame is written into out, which must be a\n"
             "writable C-contiguous array of the frame's shape and dtype (ValueError otherwise), and out\n"
             "is returned. An array an earlier grab returned is filled in place with no copy.")
        .def("trigger_grab", &PyCamera::triggerGrab, py::arg("out") = py::none(),
             "Fires the software trigger, then fetches the frame as grab does (up to 3 s).")
        .def(
            "grab_frame", [](PyCamera& camera) { return camera.grabFrame(false); },
            "Waits up to 1 s for the next frame, as grab() does, and returns it with its information: a\n"
            "GrabbedFrame with image (the array grab() gives), frame_id, device_timestamp_ns,\n"
            "host_timestamp_ns, lost and chunks.")
        .def(
            "trigger_grab_frame", [](PyCamera& camera) { return camera.grabFrame(true); },
            "Fires the software trigger, then fetches the frame as grab_frame does (up to 3 s).")
        .def_property_readonly("serial", &PyCamera::serial, "The camera's serial.")
        .def_property("exposure_time", &PyCamera::exposureTime, &PyCamera::setExposureTime,
                      "Exposure time in microseconds (0.0 when the camera does not answer). Setting it\n"
                      "turns auto exposure off.")
        .def_property("gain", &PyCamera::gain, &PyCamera::setGain,
                      "Gain (0.0 when the camera does not answer). Setting it turns auto gain off.")
        .def_property("pixel_format", &PyCamera::pixelFormat, &PyCamera::setPixelFormat,
                      "A PFNC pixel format name in any case: 'mono8', 'rgb8', or any other format the\n"
                      "library converts ('mono12', 'bayerrg12', 'yuv422_8', ...). A camera that refuses it\n"
                      "keeps its format (logged, not raised: the frames' shape tells). Reads what this\n"
                      "object last set, in lower case, None before.")
        .def_property("trigger_mode", &PyCamera::triggerMode, &PyCamera::setTriggerMode,
                      "True: a frame per trigger. Reads what this object last set, None before.")
        .def_property("trigger_source", &PyCamera::triggerSource, &PyCamera::setTriggerSource,
                      "'software', 'line0', 'line2', 'line3' or 'source13'. Reads what this object last\n"
                      "set, None before.")
        .def_property("trigger_delay_ms", nullptr, &PyCamera::setTriggerDelay,
                      "Delay between trigger and exposure in milliseconds (write only).")
        .def_property_readonly("frame_number", &PyCamera::frameNumber,
                               "Number of the next frame (fetches one and hands it back).")
        .def_property_readonly("width", &PyCamera::width, "Width of the next frame (fetches one).")
        .def_property_readonly("height", &PyCamera::height, "Height of the next frame (fetches one).")
        .def_property_readonly("reconnects", &PyCamera::reconnects,
                               "Times the camera came back after a loss (reconnect=True).")
        .def_property_readonly("frames_missed", &PyCamera::framesMissed,
                               "Frames a free-running camera sent while it was away, estimated from its\n"
                               "rate before the loss.");
}
