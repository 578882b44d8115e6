// The tevracamera module: list_cameras, Camera, CameraError and the status
// constants. The docstrings here and tevracamera.pyi describe the same API.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "CameraError.h"
#include "CameraFeatures.h"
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
    tevrapy::registerFeatures(module);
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
                      "turns auto exposure off; a value the camera refuses raises CameraError with the\n"
                      "camera's sentence (its range).")
        .def_property("gain", &PyCamera::gain, &PyCamera::setGain,
                      "Gain (0.0 when the camera does not answer). Setting it turns auto gain off; a value\n"
                      "the camera refuses raises CameraError with the camera's sentence.")
        .def_property("pixel_format", &PyCamera::pixelFormat, &PyCamera::setPixelFormat,
                      "The camera's PixelFormat in lower case ('mono8', 'rgb8', 'bayerrg12', ...). Set by a\n"
                      "PFNC name in any case, any format the library converts; 'rgb8' on a camera without\n"
                      "RGB8 selects BGR8, else its 8-bit Bayer format, else YUV 4:2:2. A format the camera\n"
                      "lacks or refuses raises CameraError with its sentence, and the camera keeps its own.")
        .def_property("trigger_mode", &PyCamera::triggerMode, &PyCamera::setTriggerMode,
                      "True: a frame per trigger (the camera's frame-start TriggerMode is On).")
        .def_property("trigger_source", &PyCamera::triggerSource, &PyCamera::setTriggerSource,
                      "'software', 'line0', 'line2', 'line3' or 'source13'; reads the camera's\n"
                      "TriggerSource in lower case.")
        .def_property("trigger_delay_ms", &PyCamera::triggerDelay, &PyCamera::setTriggerDelay,
                      "Delay between trigger and exposure in milliseconds (set in whole ones, read as the\n"
                      "camera holds it).")
        .def_property_readonly(
            "features", [](PyCamera& camera) { return tevrapy::PyFeatures(camera); }, py::keep_alive<0, 1>(),
            "Every feature of the camera by GenICam name (see Features).")
        .def("save_settings", &PyCamera::saveSettings, py::arg("path"),
             "Writes every feature that is readable and writable now to the file `path`, one\n"
             "'Name<TAB>Value' line each, selectors before what they select, so that\n"
             "load_settings gives them back (GenICam's persistence files do the same). OSError\n"
             "when the file cannot be written; an earlier file at `path` is then left as it was.")
        .def("load_settings", &PyCamera::loadSettings, py::arg("path"),
             "Loads a file save_settings wrote, in its order (and once more for what a later\n"
             "line allows). Returns what the camera refused in the end, as RefusedSetting(name,\n"
             "value, reason) records; [] when it took everything. OSError when the file cannot be\n"
             "read, ValueError (nothing applied) when a line is not 'Name<TAB>Value'.")
        .def_property_readonly("frame_number", &PyCamera::frameNumber,
                               "Number of the next frame (fetches one and hands it back).")
        .def_property_readonly("width", &PyCamera::width,
                               "The camera's Width: the width of the frames it sends (no frame is fetched).")
        .def_property_readonly("height", &PyCamera::height,
                               "The camera's Height: the height of the frames it sends (no frame is fetched).")
        .def_property_readonly("reconnects", &PyCamera::reconnects,
                               "Times the camera came back after a loss (reconnect=True).")
        .def_property_readonly("frames_missed", &PyCamera::framesMissed,
                               "Frames a free-running camera sent while it was away, estimated from its\n"
                               "rate before the loss.");
}
