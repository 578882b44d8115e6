#include "ReconnectOptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace tevrapy {
namespace {

std::chrono::milliseconds milliseconds(double seconds) {
    // Beyond a year is for ever in practice, and stays inside the clock's range.
    constexpr double kLongest = 365.0 * 24 * 3600;
    if (!std::isfinite(seconds) || seconds <= 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(std::min(seconds, kLongest) * 1000)));
}

}  // namespace

tevra::ReconnectOptions reconnectOptions(bool reconnect, double timeoutSeconds, double intervalSeconds) {
    tevra::ReconnectOptions options;
    options.reconnectOnLoss = reconnect;
    options.timeout = milliseconds(timeoutSeconds);
    options.listInterval = milliseconds(intervalSeconds);
    // Called inside a grab, which runs without the GIL.
    options.onEvent = [](tevra::ReconnectEvent, const std::string& line) {
        py::gil_scoped_acquire held;
        // An interrupt already pending (the wait ends for it) must stay set:
        // no Python call now, the line goes to stderr.
        if (PyErr_Occurred() != nullptr) {
            std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
        try {
            py::module_::import("logging").attr("getLogger")("tevracamera").attr("warning")(line);
        } catch (py::error_already_set& error) {
            // A failing handler is reported and forgotten; an interrupt (Ctrl-C
            // while the line was logged) stays set, so the wait ends and the
            // grab raises it.
            if (error.matches(PyExc_Exception)) {
                error.discard_as_unraisable("tevracamera reconnect log");
            } else {
                error.restore();
            }
        }
    };
    // A Ctrl-C (or another signal with a Python handler) ends the wait; its
    // exception is left set for the grab to raise (pendingPythonError).
    options.stopWaiting = [] {
        py::gil_scoped_acquire held;
        return PyErr_Occurred() != nullptr || PyErr_CheckSignals() != 0;
    };
    return options;
}

void raisePendingPythonError() {
    if (PyErr_Occurred() != nullptr) throw py::error_already_set();
}

}  // namespace tevrapy
